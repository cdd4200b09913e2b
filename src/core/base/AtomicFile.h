// Replacing a file's whole content in one step: the new bytes go to a temporary file beside it,
// are flushed and synced, and only then renamed over the old file. Any step that fails leaves
// the old file exactly as it was and says why.
#pragma once

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// The steps, in order; a test can make one of them fail once (a full disk, a failing sync).
enum class Step { None, Open, Write, Flush, Sync, Rename };

bool Replace(const QString &path, const QByteArray &bytes, QString *error);

// The next Replace fails at this step, as if the system had refused it.
void FailNextAt(Step step);

}  // namespace AtomicFile
