#include "base/AtomicFile.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

Q_LOGGING_CATEGORY(lcAtomicFile, "dorv.files")

namespace AtomicFile {
namespace {
Step injected = Step::None;

bool Injected(Step step) {
    if (injected != step) return false;
    injected = Step::None;
    return true;
}

#if defined(Q_OS_UNIX)
QString SystemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}
#endif

bool RenameOver(const QString &from, const QString &to, QString *why) {
#if defined(Q_OS_UNIX)
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *why = SystemError(errno);
    return false;
#elif defined(Q_OS_WIN)
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                    reinterpret_cast<const wchar_t *>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *why = QStringLiteral("error %1").arg(GetLastError());
    return false;
#else
    QFile::remove(to);
    if (QFile::rename(from, to)) return true;
    *why = QStringLiteral("rename failed");
    return false;
#endif
}

#if defined(Q_OS_UNIX)
// The rename is lasting only once the folder's entry is on disk too; a failure here changes
// nothing that was written, so it is logged, not reported.
void SyncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    if (::fsync(fd) != 0) qCDebug(lcAtomicFile) << "cannot sync folder" << folder;
    ::close(fd);
}
#endif
}  // namespace

void FailNextAt(Step step) {
    injected = step;
}

bool Replace(const QString &path, const QByteArray &bytes, QString *error) {
    // A link is followed: the file it names is replaced, the link stays a link.
    QString target = path;
    const QFileInfo link(path);
    if (link.isSymLink()) target = link.symLinkTarget();
    const QFileInfo info(target);
    const QString folder = info.absolutePath();

    auto fail = [&](const QString &what, const QString &why) {
        if (error) *error = QStringLiteral("%1 %2: %3").arg(what, target, why);
        qCWarning(lcAtomicFile).noquote() << "cannot replace" << target << "-" << what << why;
        return false;
    };

    QTemporaryFile tmp(folder + QLatin1Char('/') + info.fileName() + QStringLiteral(".XXXXXX"));
    if (Injected(Step::Open) || !tmp.open())
        return fail(QStringLiteral("cannot create a file beside"), tmp.errorString());
    // The new file gets the old one's permissions (the temporary file's are the owner's alone).
    tmp.setPermissions(info.exists() ? info.permissions()
                                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::ReadOther);
    if (Injected(Step::Write) || tmp.write(bytes) != bytes.size())
        return fail(QStringLiteral("cannot write"), tmp.errorString());
    // A full disk often shows only here, when the buffer goes to the system...
    if (Injected(Step::Flush) || !tmp.flush())
        return fail(QStringLiteral("cannot write"), tmp.errorString());
#if defined(Q_OS_UNIX)
    // ... or here, where file systems that allocate late report it.
    if (Injected(Step::Sync)) return fail(QStringLiteral("cannot write"), SystemError(ENOSPC));
    if (::fsync(tmp.handle()) != 0) return fail(QStringLiteral("cannot write"), SystemError(errno));
#else
    if (Injected(Step::Sync)) return fail(QStringLiteral("cannot write"), QStringLiteral("sync"));
#endif
    tmp.close();
    if (tmp.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot write"), tmp.errorString());
    QString why;
    if (Injected(Step::Rename)) {
        why = QStringLiteral("rename refused");
        return fail(QStringLiteral("cannot replace"), why);
    }
    if (!RenameOver(tmp.fileName(), target, &why))
        return fail(QStringLiteral("cannot replace"), why);
    tmp.setAutoRemove(false);  // it is the file now
#if defined(Q_OS_UNIX)
    SyncFolder(folder);
#endif
    return true;
}

}  // namespace AtomicFile
