#pragma once
// Where the user's own files (config.ini and the macro files) live.
//
// A program folder the user may write to (a build folder, a portable copy)
// keeps them beside the program. An installed copy's folder is not writable:
// its user files live in <config home>/VUX_GMouse, seeded from the copies
// delivered beside the program. Everything else (the skin) is always read from
// beside the program.

#include <QString>
#include <QStringList>

namespace vux {

// The files of the user, by name, that the delivered copies seed.
QStringList userFileNames();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString configHomeFolder();

// The user folder for a program folder. When appFolderWritable is false it is
// configHome + "/VUX_GMouse", created when missing, and each file of
// userFileNames() it lacks is copied in from appFolder; a file it has is never
// touched. A user folder that cannot be created gives appFolder.
QString userFilesFolder(const QString& appFolder, bool appFolderWritable,
                        const QString& configHome);

// The same for this process: the program folder's writability asked of the system.
QString userFilesFolder(const QString& appFolder);

} // namespace vux
