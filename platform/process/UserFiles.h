#pragma once
// Where the user's own files (config.ini and the macro files) live.
//
// A program folder the user may write to (a build folder, a portable copy)
// keeps them beside the program. An installed copy (its folder holds the file
// "installed", which the package puts there) and a folder the user may not
// write keep them in <config home>/VUX_GMouse, seeded from the copies
// delivered beside the program; an installed copy's own folder is never
// written, not even when root runs it. Everything else (the skin) is always
// read from beside the program.

#include <QString>
#include <QStringList>

namespace vux {

// The files of the user, by name, that the delivered copies seed.
QStringList userFileNames();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString configHomeFolder();

// What a program folder is to the user's files.
enum class ProgramFolder {
    Writable,  // the files stay beside the program
    ReadOnly,  // the files live in the user folder
    Installed, // the same, and the program folder is never written whoever runs it
};

// The user folder for a program folder. Unless the folder is Writable it is
// configHome + "/VUX_GMouse", created when missing, and each file of
// userFileNames() it lacks is copied in from appFolder; a file it has is never
// touched. A user folder that cannot be created gives appFolder when that is
// ReadOnly (whose files nobody then changes), and the user folder all the
// same when it is Installed (saves then fail and say so).
QString userFilesFolder(const QString& appFolder, ProgramFolder kind, const QString& configHome);

// What appFolder is for this process: Installed when it holds the marker file,
// else whether the process may write to it.
ProgramFolder programFolderKind(const QString& appFolder);

// The user folder of this process, for its program folder.
QString userFilesFolder(const QString& appFolder);

} // namespace vux
