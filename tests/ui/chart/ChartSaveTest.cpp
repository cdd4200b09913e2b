// "Save As..." in the chart window: its place in the menu, the dialog answered later, each file
// type written, an existing file replaced only when the user says so, a CSV file written over
// many events with a progress dialog that cancels it, and failures shown with their reason.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "chart/ChartCsvExport.h"
#include "chart/ChartTestSupport.h"
#include "support/PdfTools.h"
#include "support/TestSupport.h"
#include "ui/chart/ChartPlot.h"
#include "ui/chart/ChartWindow.h"

namespace {
constexpr double Sec = 1.0 / 86400.0;

class ChartSave : public ChartFixture {
protected:
    ChartSave() {
        current = Meter;
        plot = std::make_unique<TPlot>(chart, settings.Ini(), &mainWindow);
        plot->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
        now = Noon + Sec;
        chart.PlotTimerTimer2();
        chart.SetEnabled1(false);
        chart.SetEnabled2(false);
        for (int i = 0; i < 8000; ++i) {
            sample = -60 + (i % 50);
            chart.PlotTimerTimer1();
        }
        EXPECT_TRUE(dir.isValid());
    }
    // Chooses "Save As...", then the file type and the name in its dialog.
    void SaveThroughDialog(TPlot::SaveFormat format, const QString &name) {
        ASSERT_TRUE(WaitUntil([&] { return plot->findChild<QFileDialog *>() == nullptr; }));
        plot->SaveAs1->trigger();
        auto *dialog = plot->findChild<QFileDialog *>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return dialog->isVisible(); }));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->nameFilters(), TPlot::SaveFilters());
        dialog->selectNameFilter(TPlot::SaveFilters()[int(format)]);
        dialog->selectFile(dir.filePath(name));
        static_cast<QDialog *>(dialog)->accept();  // as its Save button does
    }
    QMessageBox *Box() { return plot->findChild<QMessageBox *>(); }
    qint64 CsvLines(const QString &path) { return ReadFileBytes(path).count('\n'); }

    QWidget mainWindow;
    std::unique_ptr<TPlot> plot;
    QTemporaryDir dir;
};
}  // namespace

TEST_F(ChartSave, SaveAsFollowsPrintInThePopupMenu) {
    QStringList texts;
    for (QAction *a : plot->image->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Active", "Auto Scroll", "Clear", "Reset", "-", "Print",
                                  "Save As...", "-", "Settings"}));
}

TEST_F(ChartSave, EachFileType) {
    using F = TPlot::SaveFormat;
    const double xLo = chart.XAxis.Min, xHi = chart.XAxis.Min + chart.XAxis.Span;
    qint64 inView = 0;
    for (qint64 i = 0; i < chart.Channel.Count(); ++i)
        inView += chart.Channel.X(i) >= xLo && chart.Channel.X(i) <= xHi;
    ASSERT_GT(inView, 100);
    ASSERT_LT(inView, chart.Channel.Count());  // the view shows part of the points

    SaveThroughDialog(F::Png, QStringLiteral("shown"));
    const QImage png(dir.filePath(QStringLiteral("shown.png")));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), plot->XYplot->size() * plot->XYplot->devicePixelRatioF());
    int red = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            red += png.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 200);  // the trace, in its colour

    SaveThroughDialog(F::Pdf, QStringLiteral("shown"));
    const QString pdf = dir.filePath(QStringLiteral("shown.pdf"));
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
    EXPECT_EQ(PdfInfo(pdf, "Title"), "Dorv Meter Chart");
    EXPECT_TRUE(PdfText(pdf).contains("Forward Power"));
    const QRegularExpressionMatch size =
        QRegularExpression("([\\d.]+) x ([\\d.]+)").match(PdfInfo(pdf, "Page size"));
    ASSERT_TRUE(size.hasMatch());
    EXPECT_NEAR(size.captured(1).toDouble() / size.captured(2).toDouble(),
                double(plot->XYplot->width()) / plot->XYplot->height(), 0.01);

    for (const auto &[format, name, lines] :
         {std::tuple{F::CsvView, "view", inView},
          std::tuple{F::CsvWhole, "all", chart.Channel.Count()}}) {
        SaveThroughDialog(format, QString::fromLatin1(name));
        ASSERT_TRUE(WaitUntil([&] { return !plot->CsvExport->Running(); })) << name;
        const QString csv = dir.filePath(QString::fromLatin1(name) + ".csv");
        EXPECT_TRUE(ReadFileBytes(csv).startsWith("Time (UTC),Forward Power (dBm)\r\n")) << name;
        EXPECT_EQ(CsvLines(csv), lines + 1) << name;
    }
    EXPECT_EQ(Box(), nullptr);  // no error on the way
}

TEST(ChartSaveName, TheTypedSuffixPicksTheFormat) {
    using F = TPlot::SaveFormat;
    const struct {
        const char *typed;
        F chosen;
        const char *path;
        F format;
        bool ask;
    } cases[] = {
        {"/d/shown", F::Png, "/d/shown.png", F::Png, false},
        {"/d/shown", F::CsvWhole, "/d/shown.csv", F::CsvWhole, false},
        {"/d/typed.csv", F::Png, "/d/typed.csv", F::CsvView, false},
        {"/d/typed.CSV", F::CsvWhole, "/d/typed.CSV", F::CsvWhole, false},
        {"/d/typed.pdf", F::Png, "/d/typed.pdf", F::Pdf, false},
        {"/d/typed.Png", F::CsvView, "/d/typed.Png", F::Png, false},
        {"/d/notes.txt", F::Pdf, "/d/notes.txt.pdf", F::Pdf, true},
        {"/d/v1.2", F::Png, "/d/v1.2.png", F::Png, true},
    };
    for (const auto &c : cases) {
        const TPlot::SaveChoice got =
            TPlot::ChooseSaveFormat(QString::fromLatin1(c.typed), c.chosen);
        EXPECT_EQ(got.path, QString::fromLatin1(c.path)) << c.typed;
        EXPECT_EQ(got.format, c.format) << c.typed;
        EXPECT_EQ(got.ask, c.ask) << c.typed;
    }
}

TEST_F(ChartSave, ATypedSuffixIsObeyedAndAStrangeOneAsked) {
    // PNG image chosen, "typed.csv" typed: a CSV file, as the name says.
    SaveThroughDialog(TPlot::SaveFormat::Png, QStringLiteral("typed.csv"));
    ASSERT_TRUE(WaitUntil([&] { return !plot->CsvExport->Running(); }));
    EXPECT_TRUE(ReadFileBytes(dir.filePath("typed.csv")).startsWith("Time (UTC),"));
    // "chart.txt": asked; saved as a PNG image named chart.txt.png only when the user says so.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        SaveThroughDialog(TPlot::SaveFormat::Png, QStringLiteral("chart.txt"));
        QMessageBox *ask = Box();
        ASSERT_NE(ask, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return ask->isVisible(); }));
        EXPECT_TRUE(ask->text().contains("none of .png, .pdf and .csv"));
        ask->button(answer)->click();
        ASSERT_TRUE(WaitUntil([&] { return Box() == nullptr; }));
        EXPECT_FALSE(QFile::exists(dir.filePath("chart.txt")));
        EXPECT_EQ(QFile::exists(dir.filePath("chart.txt.png")), answer == QMessageBox::Yes);
    }
    EXPECT_FALSE(QImage(dir.filePath("chart.txt.png")).isNull());
}

namespace {
// Columns of the data area that hold a dotted line of the grid's colour: short runs (a few
// pixels where a horizontal line crosses), at least one every 4 pixels. A solid line is one
// long run; the horizontal lines crossing a column leave a dot every 5 pixels at most.
int DottedGridColumns(const QImage &image, const QRect &area) {
    const QColor grid(64, 128, 128);
    int dotted = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        int dots = 0, run = 0, longest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            const bool on = std::abs(c.red() - grid.red()) + std::abs(c.green() - grid.green()) +
                                std::abs(c.blue() - grid.blue()) <
                            90;
            dots += on && run == 0;
            run = on ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        dotted += dots * 4 >= area.height() && longest <= 6;
    }
    return dotted;
}
}  // namespace

TEST_F(ChartSave, ThePdfKeepsTheScreensDottedMinorGrid) {
    SaveThroughDialog(TPlot::SaveFormat::Png, QStringLiteral("grid.png"));
    SaveThroughDialog(TPlot::SaveFormat::Pdf, QStringLiteral("grid.pdf"));
    // At 96 dots an inch the page is the plot's size in pixels.
    ASSERT_TRUE(RenderPdfPage(dir.filePath("grid.pdf"), 1, dir.filePath("grid-pdf.png"), 96));
    const QImage png(dir.filePath("grid.png"));
    const QImage pdf(dir.filePath("grid-pdf.png"));
    ASSERT_FALSE(png.isNull());
    ASSERT_FALSE(pdf.isNull());
    // The top of the data area, clear of the axes, their labels and the trace.
    QRect area = plot->XYplot->axisRect()->rect().adjusted(4, 4, -4, -4);
    area.setHeight(area.height() / 5);
    const double k = double(png.width()) / plot->XYplot->width();
    const QRect inPng(area.topLeft() * k, area.size() * k);
    const double q = double(pdf.width()) / plot->XYplot->width();
    const QRect inPdf(area.topLeft() * q, area.size() * q);
    const int onScreen = DottedGridColumns(png, inPng);
    ASSERT_GT(onScreen, 3);
    EXPECT_GE(DottedGridColumns(pdf, inPdf), onScreen / 2)
        << "screen " << onScreen << ", PDF page " << pdf.width() << "x" << pdf.height();
}

TEST_F(ChartSave, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    const QString path = dir.filePath(QStringLiteral("there.png"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("before");
    }
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SaveThroughDialog(TPlot::SaveFormat::Png, QStringLiteral("there.png"));
        QMessageBox *ask = Box();
        ASSERT_NE(ask, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return ask->isVisible(); }));
        EXPECT_EQ(ask->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(ask->text().contains("already exists"));
        ask->button(answer)->click();
        EXPECT_EQ(ReadFileBytes(path) == "before", answer == QMessageBox::No);
        ASSERT_TRUE(WaitUntil([&] { return Box() == nullptr; }));
    }
    EXPECT_FALSE(QImage(path).isNull());
}

// A big CSV file is written a slice at a time: the event loop runs in between (and with it the
// sampling and the window), the progress dialog is not modal, and its Cancel leaves no file.
TEST_F(ChartSave, ACsvFileIsWrittenOverManyEventsAndCanBeCancelled) {
    chart.Channel.SetCapacity(400000);
    for (int i = 0; i < 400000; ++i)
        chart.Channel.Add(chart.Channel.LastX() + 25 * Sec / 1000, -60 + (i % 7));
    plot->CsvExport->SliceMs = 0;  // one batch of points a slice
    chart.SetEnabled1(true);
    chart.SetEnabled2(true);
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    for (const bool cancel : {true, false}) {
        plot->SaveChartAs(path, TPlot::SaveFormat::CsvWhole);
        ASSERT_TRUE(plot->CsvExport->Running());
        EXPECT_FALSE(plot->SaveAs1->isEnabled());
        auto *progress = plot->findChild<QProgressDialog *>();
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->windowModality(), Qt::NonModal);
        bool turned = false;
        QTimer::singleShot(0, plot.get(), [&] { turned = true; });
        ASSERT_TRUE(WaitUntil([&] { return plot->CsvExport->PointsDone() > 100000; }));
        EXPECT_TRUE(turned);  // other events ran between the slices
        EXPECT_TRUE(chart.Enabled1());
        if (cancel) {
            auto *button = progress->findChild<QPushButton *>();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), "Cancel");
            button->click();
        }
        ASSERT_TRUE(WaitUntil([&] { return !plot->CsvExport->Running(); }));
        EXPECT_TRUE(plot->SaveAs1->isEnabled());
        EXPECT_EQ(QFile::exists(path), !cancel);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), cancel ? 0 : 1);
    }
    EXPECT_GE(CsvLines(path), 400000);
    EXPECT_EQ(Box(), nullptr);
}

TEST_F(ChartSave, FailuresSayWhy) {
    for (const TPlot::SaveFormat format :
         {TPlot::SaveFormat::Png, TPlot::SaveFormat::Pdf, TPlot::SaveFormat::CsvWhole}) {
        plot->SaveChartAs(dir.filePath(QStringLiteral("no/such/folder/x")), format);
        ASSERT_TRUE(WaitUntil([&] { return !plot->CsvExport->Running() && Box(); }));
        QMessageBox *box = Box();
        ASSERT_TRUE(WaitUntil([&] { return box->isVisible(); }));
        EXPECT_TRUE(box->text().startsWith("Error Saving : ")) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains("x: ")) << box->text().toStdString();
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        box->accept();
        ASSERT_TRUE(WaitUntil([&] { return Box() == nullptr; }));
    }
    EXPECT_TRUE(plot->SaveAs1->isEnabled());
}
