/*
 * Reads PDFs for the print tests through the pdftotext, pdfinfo and pdftoppm command-line tools,
 * each run as a child process by Run. Any failure of a tool comes back as empty output, so text
 * and field queries yield empty strings and rendering is judged by whether the image file
 * appeared. KeepSample copies a printed file to a folder named by DORV_PRINT_SAMPLES, if that
 * variable is set.
 */
#include "support/PdfTools.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Runs a tool to completion; its standard output, or an empty array when it failed.
QByteArray Run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    // Thirty seconds at most; a time-out, crash or nonzero exit code each give an empty array.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

}  // namespace

QString PdfText(const QString &pdf) {
    // Compatibility forms undo the ligatures ("fi") that the text extraction reports.
    return QString::fromUtf8(Run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), pdf, QStringLiteral("-")}))
        .normalized(QString::NormalizationForm_KC);
}

QString PdfInfo(const QString &pdf, const QString &field) {
    // pdfinfo prints "Field: value" lines: with field "Pages", a line "Pages:   2" yields "2".
    const QString out = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(field + QLatin1Char(':'))) return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

bool RenderPdfPage(const QString &pdf, int page, const QString &pngPath, int dpi) {
    const QFileInfo target(pngPath);
    // With -singlefile, pdftoppm writes stem plus ".png", so "/tmp/page1.png" becomes stem
    // "/tmp/page1", and success is judged by that file existing.
    const QString stem = target.path() + QLatin1Char('/') + target.completeBaseName();
    const QString n = QString::number(page);
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         n, QStringLiteral("-l"), n, QStringLiteral("-singlefile"), pdf, stem});
    return QFile::exists(stem + QStringLiteral(".png"));
}

void KeepSample(const QString &file) {
    // An unset or empty variable keeps nothing.
    const QString folder = qEnvironmentVariable("DORV_PRINT_SAMPLES");
    if (folder.isEmpty()) return;
    const QString target = folder + QLatin1Char('/') + QFileInfo(file).fileName();
    // QFile::copy does not overwrite an existing file, so an earlier sample is removed first.
    QFile::remove(target);
    QFile::copy(file, target);
}
