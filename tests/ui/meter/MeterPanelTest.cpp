// What a changing reading paints: only the gauge's needle and the readout's changed characters,
// together, at most about once a frame, and nothing when nothing changed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "support/PaintRegions.h"
#include "support/TestSupport.h"
#include "ui/common/FramePacer.h"
#include "ui/meter/LevelMeter.h"
#include "ui/meter/MeterPanel.h"
#include "view/MeterView.h"

namespace {
struct Shown {
    QTemporaryDir dir;
    Settings settings;
    RadioSession session;
    MeterView view{session, settings, MeterView::Kind::Window};
    MeterPanel panel{view};
    PaintRegions gauge, readout, sources, delta, panelItself;
    FramePacer *pacer = nullptr;
    qint64 now = 0;
    int raw = 1280;

    Shown() {
        settings.Load(dir.filePath("dorvmeter.ini"));
        session.Channel.ApiVersionNumber = 1.4;
        for (const QByteArray &line : CatalogueLines())
            session.HandleMeterStatus(line);
        view.ChooseSource(view.Selection.Sources.indexOf("TX"));
        view.ChooseName(view.Selection.Names.indexOf("FWDPWR"));
        session.Stream.RadioAddress = "127.0.0.1";
        panel.resize(326, 280);
        panel.show();
        pacer = panel.findChild<FramePacer *>();
        pacer->ClockMs = [this] { return now; };
        panel.LevelMeterGauge->installEventFilter(&gauge);
        panel.LevelLbl->installEventFilter(&readout);
        panel.SourceCombo->installEventFilter(&sources);
        panel.DeltaBtn->installEventFilter(&delta);
        panel.installEventFilter(&panelItself);
    }
    bool AwaitShown() { return gauge.AwaitShown(panel); }
    void Restart() {
        for (PaintRegions *r : {&gauge, &readout, &sources, &delta, &panelItself})
            r->Restart();
    }
    void Reading(int value) {
        raw = value;
        ASSERT_TRUE(session.Stream.OnUdpDataIn(MakeMeterDatagram({{19, value}}), "127.0.0.1"));
    }
};
}  // namespace

TEST(MeterPanel, AReadingPaintsTheNeedleAndTheDigitsTogetherAndNothingElse) {
    Shown s;
    ASSERT_TRUE(s.AwaitShown());
    s.Reading(1280);
    // The first value: whatever the readout shows anew.
    ASSERT_TRUE(WaitUntil([&] { return s.panel.LevelLbl->text().startsWith("10.0 dBm"); }));
    QCoreApplication::processEvents();
    s.Restart();
    const int before = s.pacer->Paints();

    // A frame after the last paint, a changed reading is painted at once, in one pass.
    s.now += FramePacer::FrameIntervalMs;
    s.Reading(1408);
    EXPECT_EQ(s.pacer->Paints(), before + 1);
    EXPECT_FALSE(s.pacer->Waiting());  // nothing of this reading left for later
    EXPECT_TRUE(s.panel.LevelLbl->text().startsWith("11.0 dBm"));
    EXPECT_GT(s.gauge.paints, 0);
    EXPECT_GT(s.readout.paints, 0);
    // Only what changed: part of the gauge, part of the readout, nothing of the lists or
    // buttons beside them.
    EXPECT_LT(s.gauge.painted.boundingRect().width() * s.gauge.painted.boundingRect().height(),
              s.panel.LevelMeterGauge->width() * s.panel.LevelMeterGauge->height());
    EXPECT_EQ(s.sources.paints, 0);
    EXPECT_EQ(s.delta.paints, 0);

    // The same reading again changes nothing on screen: nothing is painted.
    s.Restart();
    const int same = s.pacer->Paints();
    s.now += FramePacer::FrameIntervalMs;
    s.Reading(1408);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.pacer->Paints(), same);
    EXPECT_EQ(s.gauge.paints + s.readout.paints + s.panelItself.paints, 0);
}

TEST(MeterPanel, ReadingsFasterThanTheFramesArePaintedOncePerFrameAndEndExact) {
    Shown s;
    ASSERT_TRUE(s.AwaitShown());
    s.Reading(1280);
    ASSERT_TRUE(WaitUntil([&] { return s.panel.LevelLbl->text().startsWith("10.0 dBm"); }));
    ASSERT_TRUE(WaitUntil([&] { return !s.pacer->Waiting(); }));
    s.now += FramePacer::FrameIntervalMs;
    const int before = s.pacer->Paints();
    // Ten readings within one frame, as a burst of datagrams: the values follow each one...
    for (int i = 1; i <= 10; ++i)
        s.Reading(1280 + 128 * i);
    EXPECT_TRUE(s.panel.LevelLbl->text().startsWith("20.0 dBm"));
    EXPECT_DOUBLE_EQ(s.view.GaugeValue(), 20.0);
    EXPECT_EQ(s.panel.LevelMeterGauge->Value(), 20.0);
    // ...the first is painted at once, the other nine wait for the next frame and are painted
    // there together, and then nothing more waits.
    EXPECT_EQ(s.pacer->Paints(), before + 1);
    EXPECT_TRUE(s.pacer->Waiting());
    ASSERT_TRUE(WaitUntil([&] { return s.pacer->Paints() == before + 2; }));
    EXPECT_FALSE(s.pacer->Waiting());
}

TEST(MeterPanel, TheNeedleOnScreenIsTheGaugeAsDrawn) {
    // The gauge sits inside the panel's window: its pixels land at its place there, and the
    // needle's earlier places leave no trace.
    Shown s;
    ASSERT_TRUE(s.AwaitShown());
    for (int raw : {1280, -2560, 640, 2304, 1536}) {
        s.now += FramePacer::FrameIntervalMs;
        s.Reading(raw);
    }
    LevelMeter *gauge = s.panel.LevelMeterGauge;
    const QImage screen = ScreenOf(s.panel).copy(gauge->geometry());
    EXPECT_EQ(screen, gauge->grab().toImage().convertToFormat(screen.format()));
}
