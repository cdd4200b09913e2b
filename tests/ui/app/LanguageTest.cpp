// The program in German, as a German desktop starts it (the test runs with LANG=de_DE.UTF-8),
// and the shipped translations complete: every text of the sources translated, none left over.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "support/MainFixture.h"
#include "support/TestSupport.h"
#include "ui/app/MainWindow.h"
#include "ui/app/Translations.h"
#include "ui/chart/ChartSettingsDialog.h"
#include "ui/chart/ChartWindow.h"
#include "ui/dialogs/SettingsDialog.h"

namespace {

// The translators the program installs at start, installed once for the whole test program.
const InstalledTranslations &German() {
    static const InstalledTranslations installed = InstallTranslations(*qApp, QLocale::system());
    return installed;
}

QStringList Texts(const QList<QAction *> &actions) {
    QStringList out;
    for (QAction *a : actions)
        if (!a->isSeparator()) out << a->text();
    return out;
}

}  // namespace

TEST(German, TheDesktopLanguageLoadsTheProgramsAndQtsTranslations) {
    ASSERT_EQ(QLocale::system().language(), QLocale::German) << "run with LANG=de_DE.UTF-8";
    EXPECT_TRUE(German().program);
    EXPECT_TRUE(German().qt);
    // Qt's own words: the standard buttons of every dialog.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
}

TEST(German, MainWindowMenusAndDialogs) {
    ASSERT_TRUE(German().program);
    MainFixture f;
    f.Start();
    TMain &m = *f.main;

    EXPECT_EQ(Texts(m.menuBar()->actions()),
              (QStringList{"&Datei", "&Einstellungen", "Dia&gramm", "&Momentaufnahme", "&Fenster",
                           "&Hilfe"}));
    // Every menu shows on the bar, none behind the overflow arrow.
    for (QAction *menu : m.menuBar()->actions()) {
        const QRect r = m.menuBar()->actionGeometry(menu);
        EXPECT_TRUE(r.isValid() && r.right() < m.menuBar()->width()) << qPrintable(menu->text());
    }
    QMenu *settings = m.menuBar()->findChild<QMenu *>(QStringLiteral("SettingsMenu"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Texts(settings->actions()),
              (QStringList{"&Einstellungen...", "&Alarme...", "&Stationsüberwachung..."}));
    EXPECT_EQ(m.Fast1->text(), "Normal");
    EXPECT_EQ(m.Peak1->text(), "Spitzenwert halten");
    EXPECT_EQ(m.statusBar()->currentMessage(), "Suche Funkgeräte...");

    const struct {
        QString shown, german;
    } dialogs[] = {
        {m.SetupDlg->windowTitle(), "Dorv Meter Einstellungen"},
        {m.SetupDlg->RadioDiscoveryGrp->title(), "Funkgerätesuche"},
        {m.SetupDlg->StayOnTopChk->text(), "Immer im Vordergrund"},
        {m.Plot->windowTitle(), "Dorv Meter 1.2 Diagramm"},
        {m.Plot->PlotDlg->windowTitle(), "Dorv Meter Diagrammeinstellungen"},
        {m.Plot->PlotDlg->IntervalGrp->title(), "Abtastintervall"},
        {m.Plot->PlotDlg->Label3->text(), "Kurvenfarbe:"},
    };
    for (const auto &d : dialogs)
        EXPECT_EQ(d.shown, d.german);

    // The longer German words fit the dialogs' fixed places: no caption is cut off. (A push
    // button's style asks for more than its text needs.)
    for (QWidget *dialog :
         {static_cast<QWidget *>(m.SetupDlg), static_cast<QWidget *>(m.Plot->PlotDlg)}) {
        dialog->show();
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            if (!w->isVisible() ||
                !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w)))
                continue;
            const QString text = w->property("text").toString();
            const int needed = qobject_cast<QPushButton *>(w)
                                   ? w->fontMetrics().horizontalAdvance(text)
                                   : w->sizeHint().width();
            EXPECT_GE(w->width(), needed)
                << dialog->windowTitle().toStdString() << ": " << text.toStdString();
        }
        dialog->hide();
    }

    // The chart's popup, Save As and its file types.
    EXPECT_EQ(Texts(m.Plot->image->actions()),
              (QStringList{"Aktiv", "Automatisch rollen", "Löschen", "Zurücksetzen", "Drucken",
                           "Speichern unter...", "Einstellungen"}));
    EXPECT_EQ(TPlot::SaveFilters().value(0), "PNG-Bild (*.png)");
}

namespace {

struct TsMessage {
    QString context, source;
    QString type;              // unfinished, vanished or obsolete; empty when translated
    QStringList translations;  // one, or one per plural form
};

QList<TsMessage> ReadTs(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<TsMessage> out;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            out.append({context, {}, {}, {}});
        } else if (xml.name() == QLatin1String("source") && !out.isEmpty()) {
            out.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !out.isEmpty()) {
            out.last().type = xml.attributes().value(QLatin1String("type")).toString();
            if (xml.readNext() == QXmlStreamReader::Characters && !xml.isWhitespace())
                out.last().translations << xml.text().toString();
        } else if (xml.name() == QLatin1String("numerusform") && !out.isEmpty()) {
            out.last().translations << xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

// What a translation must keep of its source: each placeholder, and an access key if it has one.
QStringList Kept(const QString &text) {
    QStringList kept;
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n)"));
    for (const QRegularExpressionMatch &m : placeholder.globalMatch(text))
        kept << m.captured();
    kept.sort();
    if (text.contains(QRegularExpression(QStringLiteral("&[^& ]")))) kept << QStringLiteral("&");
    return kept;
}

void ExpectComplete(const QString &path) {
    const QList<TsMessage> messages = ReadTs(path);
    EXPECT_GT(messages.size(), 200) << path.toStdString();
    for (const TsMessage &m : messages) {
        const std::string where = (m.context + " \"" + m.source + "\"").toStdString();
        EXPECT_TRUE(m.type.isEmpty()) << m.type.toStdString() << ": " << where;
        ASSERT_FALSE(m.translations.isEmpty()) << "no translation: " << where;
        for (const QString &t : m.translations) {
            EXPECT_FALSE(t.trimmed().isEmpty()) << where;
            EXPECT_EQ(Kept(t), Kept(m.source)) << where << " -> " << t.toStdString();
        }
    }
}

}  // namespace

TEST(Translations, ShippedFilesAreCompleteAndCurrent) {
    const QStringList tsFiles = QString::fromUtf8(DORV_TS_FILES).split(u';');
    ASSERT_FALSE(tsFiles.isEmpty());
    QTemporaryDir dir;
    for (const QString &ts : tsFiles) {
        SCOPED_TRACE(ts.toStdString());
        // As shipped: translated throughout, nothing left of texts the sources dropped.
        ExpectComplete(ts);
        // Against today's sources: lupdate on a copy marks a new text unfinished and one gone
        // from the sources vanished.
        const QString copy = dir.filePath(QFileInfo(ts).fileName());
        ASSERT_TRUE(QFile::copy(ts, copy));
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(LUPDATE_PATH),
                      {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-I"),
                       QStringLiteral(DORV_SOURCE_DIR "/src/core"), QStringLiteral("-I"),
                       QStringLiteral(DORV_SOURCE_DIR "/src"), QStringLiteral("@" DORV_TR_LIST),
                       QStringLiteral("-ts"), copy});
        ASSERT_TRUE(lupdate.waitForFinished(120000));
        const QString log = QString::fromLocal8Bit(lupdate.readAll());
        ASSERT_EQ(lupdate.exitCode(), 0) << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String("(0 new and"))) << log.toStdString();
        ExpectComplete(copy);
    }
}
