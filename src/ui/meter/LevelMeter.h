// The analogue gauge: a 120-degree circular scale with five labelled ticks, a black needle with
// an arrow head, a covered pivot and a caption, in a raised frame.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include "ui/common/ColorScheme.h"
#include "ui/common/FramePacer.h"

class LevelMeter : public QWidget {
    Q_OBJECT

public:
    explicit LevelMeter(QWidget *parent = nullptr);

    // The minimum stays below the maximum: a minimum at or above the maximum moves the maximum
    // to minimum + 1, a maximum at or below the minimum moves the minimum to maximum - 1.
    void SetMinimum(double minimum);
    void SetMaximum(double maximum);
    // Held within the range; a value that is not a number is ignored.
    void SetValue(double value);
    void SetCaption(const QString &caption);
    // The face, scale, needle and caption colours; drawn dimmed while the gauge is disabled (a
    // reading that stopped arriving).
    void SetColours(const ColorScheme &scheme);
    // What screen readers read as the gauge's description: the readout as shown, then what
    // stands about it (a stale reading, a lost radio; empty when it is live), then the caption.
    void SetReadoutText(const QString &text);
    void SetStateText(const QString &text);
    // The needle's moves are painted through pacer (none: each move updates the gauge).
    void SetFramePacer(FramePacer *pacer) { pacer_ = pacer; }
    // Stretches of the scale where an alarm's condition holds, drawn as a band along the scale
    // in the alarm colour (from or to may lie beyond the range: the band stops at its end).
    struct Zone {
        double from = 0.0;
        double to = 0.0;
        bool operator==(const Zone &o) const { return from == o.from && to == o.to; }
    };
    void SetAlarmZones(const QList<Zone> &zones);
    QList<Zone> AlarmZones() const { return zones_; }
    // The meter is in alarm: the needle in the alarm colour and the word on the caption band.
    void SetAlarm(bool on);
    bool Alarm() const { return alarm_; }

    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    double Value() const { return value_; }
    QString Caption() const { return caption_; }
    // What the caption band shows: the caption, with the alarm's word before it in alarm.
    QString ShownCaption() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Geometry {
        QRectF face;   // white dial inside the frame
        QRectF cover;  // button-face band under the pivot, holding the caption
        QPointF pivot;
        double radius = 0;  // scale line, and the needle's length
        double majorTick = 0;
        double minorTick = 0;
        double headLength = 0;
        int labelPixels = 0;
    };

    Geometry computeGeometry() const;
    void rebuildFace();
    void paintFace(QPainter &p) const;
    // Brings the picture (the face with the needle and the pivot's cover over it) to where
    // the needle stands now.
    void updatePicture();
    void drawNeedleShape(QPainter &p) const;
    void paintPivot(QPainter &p) const;
    void paintZones(QPainter &p) const;
    QPointF needleTip(double angle) const;
    // The needle as drawn at the current angle: the body from the pivot to the head's base, and
    // the head.
    struct NeedleShape {
        QPointF headBase;
        QPolygonF head;
    };
    NeedleShape needleShape() const;
    QRectF anchorRect() const;  // the pivot's cover, a half disc in its upper half
    // Where the needle and the pivot's cover paint, with room for the pens' antialiasing.
    QRegion needleArea() const;
    QRegion computeNeedleArea() const;
    QPoint tipKey() const;
    // Repaints the needle if its drawn position moved; true when it did.
    bool moveNeedle();
    void setRange(double minimum, double maximum);
    void updateAccessibleText();

    ColorScheme colours_ = ColorScheme::Light();
    double minimum_ = 0.0;
    double maximum_ = 100.0;
    double value_ = 0.0;
    QString caption_;
    QString readoutText_;  // as last set, for the description
    QString stateText_;
    QList<Zone> zones_;
    bool alarm_ = false;

    Geometry geo_;
    QImage face_;  // the static dial, at the device pixel ratio
    QPointer<FramePacer> pacer_;
    QPixmap pivot_;  // the pivot's cover, drawn over the needle
    QPoint pivotAt_;
    // The face with the needle over it, what needle it shows, and where that needle lies.
    QImage picture_;
    QRegion pictureNeedle_;
    struct RenderedNeedle {
        QPoint key;
        bool enabled = false;
        bool alarm = false;
        QRgb colour = 0;
        QSize size;
        bool operator==(const RenderedNeedle &o) const {
            return key == o.key && enabled == o.enabled && alarm == o.alarm && colour == o.colour &&
                   size == o.size;
        }
    } renderedNeedle_;
    double needleAngle_ = 0.0;
    QPoint needleKey_;       // drawn tip position in quarter device pixels
    QRegion paintedNeedle_;  // area of the needle last painted or scheduled
    // needleArea() for the angle and dial it was last worked out for.
    mutable QRegion needleArea_;
    mutable double areaFor_ = 0.0;
    mutable QRectF areaGeometry_;
};
