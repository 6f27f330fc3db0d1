#include "platform/process/UserFiles.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace vux {

namespace {

// The delivered config.ini and macro files are a few kilobytes.
constexpr int64_t kMaxSeedBytes = int64_t(16) << 20;

// Written under another name and renamed into place, so an interrupted seed
// never leaves a half file that would then count as the user's own.
bool seedFile(const QString& source, const QString& target) {
    return copyRegularFile(source, target, kMaxSeedBytes);
}

} // namespace

QStringList userFileNames() {
    return {QStringLiteral("config.ini"), QStringLiteral("Macro_EN.dat"),
            QStringLiteral("Macro_CN.dat")};
}

QString configHomeFolder() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString userFilesFolder(const QString& appFolder, bool appFolderWritable,
                        const QString& configHome) {
    if (appFolderWritable || configHome.isEmpty())
        return appFolder;
    const QString folder = configHome + QStringLiteral("/VUX_GMouse");
    if (!QDir().mkpath(folder))
        return appFolder;
    for (const QString& name : userFileNames()) {
        const QString target = folder + QLatin1Char('/') + name;
        const QString source = appFolder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(target) && QFileInfo(source).isFile())
            seedFile(source, target);
    }
    return folder;
}

QString userFilesFolder(const QString& appFolder) {
    const QByteArray native = QFile::encodeName(appFolder);
    const bool writable = ::access(native.constData(), W_OK) == 0;
    return userFilesFolder(appFolder, writable, configHomeFolder());
}

} // namespace vux
