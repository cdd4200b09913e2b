#include "ui/meter/LevelMeter.h"

#include <cstring>

#include "ui/common/Accessibility.h"
#include "ui/common/Fonts.h"

#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "reading/GaugeScale.h"

namespace {
constexpr int RimWidth = 8;          // raised frame around the dial, each side
constexpr int OuterBevel = 2;        // light/dark edge of the raised frame
constexpr int InnerBevel = 1;        // sunken edge around the dial
constexpr double HeadSize = 20.0;    // needle arrow head length, pixels
constexpr double HeadAngle = 30.0;   // opening of the arrow head, degrees
constexpr double AnchorSize = 10.0;  // radius of the covered pivot
constexpr int CaptionPixels = 16;
constexpr double CaptionBandExtra = 10.0;  // space around the caption in the cover band
constexpr double MajorTickFraction = 0.09;
constexpr double MinorTickFraction = 0.05;
constexpr double LabelFontFraction = 0.10;
constexpr int MinLabelPixels = 9;
constexpr int MaxLabelPixels = 15;
constexpr double LabelGap = 3.0;
constexpr double EdgePad = 4.0;
constexpr double NeedleWidth = 2.0;
constexpr double HeadPen = 0.5;       // how far the head's outline reaches beyond its shape
constexpr double NeedlePiece = 32.0;  // length of the body's pieces in its repaint area, pixels
// Device rows of the face copied at once: fewer than the raster engine hands to its threads.
constexpr int FaceCopyRows = 48;
constexpr double FocusInset = 3.0;  // the focus frame, inside the face's edge
constexpr double FocusPen = 2.0;
constexpr double DegToRad = 3.14159265358979323846 / 180.0;

QFont GaugeFont(int pixels) {
    QFont f = TahomaFont();
    f.setPixelSize(std::max(1, int(std::lround(pixels * DesktopFontScale()))));
    return f;
}

// Copies the part of image that lies under target (logical coordinates; the image's top left
// corner at origin) a few device rows at a time: a copy of many rows at once is split over Qt's
// thread pool, whose hand-overs cost far more than a gauge's few pixels.
void DrawInRows(QPainter &p, const QRect &target, const QImage &image, const QPoint &origin) {
    const qreal dpr = image.devicePixelRatio();
    const QRect within = target & QRect(origin, (QSizeF(image.size()) / dpr).toSize());
    const int rows = std::max(1, int(FaceCopyRows / dpr));
    for (int y = within.top(); y <= within.bottom(); y += rows) {
        const QRect piece(within.left(), y, within.width(),
                          std::min(rows, within.bottom() + 1 - y));
        p.drawImage(piece, image,
                    QRectF(QPointF(piece.topLeft() - origin) * dpr, QSizeF(piece.size()) * dpr));
    }
}

// Copies rectangle r of from (device pixels) to the same-sized rectangle at at in the image
// whose rows start at to, stride bytes apart: a plain copy of memory, row by row. Both hold a
// pixel in 4 bytes.
void CopyRows(const QImage &from, const QRect &r, uchar *to, qsizetype stride, const QPoint &at) {
    constexpr int Bytes = 4;
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(to + (at.y() + y) * stride + at.x() * Bytes,
                    from.constScanLine(r.top() + y) + r.left() * Bytes, size_t(r.width()) * Bytes);
}

// Copies the picture's pixels under region (the widget's coordinates) straight into the image
// the painter paints into, where that is a raster image of the same pixel layout at whole device
// pixels: what drawImage() leaves for an opaque picture, without the raster engine's set-up of a
// blend for each rectangle. Only within the painter's clip. False when the painter paints
// elsewhere (a pixmap, a printer, another pixel layout, a scale other than the picture's): the
// caller draws instead.
bool CopyIntoDevice(QPainter &p, const QRegion &region, const QImage &picture) {
    QPaintEngine *engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return false;
    const QImage &target = *static_cast<const QImage *>(engine->paintDevice());
    if (picture.format() != QImage::Format_ARGB32_Premultiplied ||
        (target.format() != QImage::Format_RGB32 &&
         target.format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    // Logical to device: a scale by the picture's pixel ratio and a move by whole pixels.
    const QTransform t = p.deviceTransform();
    const qreal dpr = picture.devicePixelRatio();
    if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr) return false;
    const QPoint origin(int(t.dx()), int(t.dy()));
    if (origin.x() != t.dx() || origin.y() != t.dy()) return false;
    // The region in device pixels; the scaled rectangles must fall on whole pixels.
    QRegion device;
    for (const QRect &r : region) {
        const QRectF d(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr);
        if (d.toAlignedRect() != d) return false;
        device += d.toAlignedRect();
    }
    device &= picture.rect();
    device.translate(origin);
    // The system clip holds the area being painted, and the clip of a painter that renders this
    // widget into another picture.
    if (engine->systemClip().isEmpty())
        device &= target.rect();
    else
        device &= engine->systemClip();
    // The picture's pixels are all opaque. The painter's own image is written where it would
    // draw (its pixels are not shared while it paints).
    uchar *bits = const_cast<uchar *>(target.constBits());
    for (const QRect &r : device)
        CopyRows(picture, r.translated(-origin), bits, target.bytesPerLine(), r.topLeft());
    return true;
}

QPointF Polar(const QPointF &centre, double radius, double angleDeg) {
    const double a = angleDeg * DegToRad;
    return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}
}  // namespace

LevelMeter::LevelMeter(QWidget *parent) : QWidget(parent) {
    // Not marked opaque, though it paints every pixel: a repaint of its parent's changed parts
    // (a frame pacer's) would leave an opaque child out.
    InstallAccessibility();
    setAccessibleName(tr("Meter gauge"));
    // A stop in the tab order: the reading can be reached and read from the keyboard.
    setFocusPolicy(Qt::TabFocus);
    needleAngle_ = GaugeAngle(minimum_, maximum_, value_);
    updateAccessibleText();
}

QSize LevelMeter::sizeHint() const {
    return {320, 200};
}
QSize LevelMeter::minimumSizeHint() const {
    return {120, 90};
}

void LevelMeter::setRange(double minimum, double maximum) {
    if (minimum == minimum_ && maximum == maximum_) return;
    minimum_ = minimum;
    maximum_ = maximum;
    value_ = std::clamp(value_, minimum_, maximum_);
    needleAngle_ = GaugeAngle(minimum_, maximum_, value_);
    rebuildFace();
    update();
    updateAccessibleText();
}

void LevelMeter::SetMinimum(double minimum) {
    if (!std::isfinite(minimum)) return;
    setRange(minimum, minimum >= maximum_ ? minimum + 1.0 : maximum_);
}

void LevelMeter::SetMaximum(double maximum) {
    if (!std::isfinite(maximum)) return;
    setRange(maximum <= minimum_ ? maximum - 1.0 : minimum_, maximum);
}

void LevelMeter::SetValue(double value) {
    if (std::isnan(value)) return;
    const double v = std::clamp(value, minimum_, maximum_);
    if (v == value_) return;
    value_ = v;
    needleAngle_ = GaugeAngle(minimum_, maximum_, value_);
    moveNeedle();
    updateAccessibleText();
}

void LevelMeter::SetCaption(const QString &caption) {
    if (caption == caption_) return;
    caption_ = caption;
    rebuildFace();
    update();
    updateAccessibleText();
}

void LevelMeter::SetAlarmZones(const QList<Zone> &zones) {
    if (zones == zones_) return;
    zones_ = zones;
    rebuildFace();
    update();
}

void LevelMeter::SetAlarm(bool on) {
    if (on == alarm_) return;
    alarm_ = on;
    // The caption band says it in a word; the needle changes colour at the next paint.
    rebuildFace();
    update();
    SetReadoutText(readoutText_);
}

QString LevelMeter::ShownCaption() const {
    if (!alarm_) return caption_;
    return caption_.isEmpty() ? tr("ALARM") : tr("ALARM - %1").arg(caption_);
}

void LevelMeter::SetColours(const ColorScheme &scheme) {
    colours_ = scheme;
    rebuildFace();
    update();
}

void LevelMeter::SetReadoutText(const QString &text) {
    readoutText_ = text;
    QStringList parts{text.simplified()};
    if (!stateText_.isEmpty()) parts.append(stateText_);
    if (const QString caption = ShownCaption(); !caption.isEmpty()) parts.append(caption);
    const QString description = parts.join(QStringLiteral(", "));
    if (description != accessibleDescription()) setAccessibleDescription(description);
}

void LevelMeter::SetStateText(const QString &text) {
    if (text == stateText_) return;
    stateText_ = text;
    SetReadoutText(readoutText_);
}

void LevelMeter::updateAccessibleText() {
    // The value itself reaches screen readers through the value interface; the description
    // is the readout's, set by whoever shows the reading.
}

LevelMeter::Geometry LevelMeter::computeGeometry() const {
    Geometry g;
    const QRectF all(rect());
    g.face = all.adjusted(RimWidth, RimWidth, -RimWidth, -RimWidth);
    if (g.face.width() < 1 || g.face.height() < 1) g.face = QRectF(all.center(), QSizeF(1, 1));

    const double band =
        qMin(CaptionPixels * DesktopFontScale() + CaptionBandExtra, g.face.height() / 3.0);
    g.cover = QRectF(g.face.left(), g.face.bottom() - band, g.face.width(), band);
    g.pivot = QPointF(g.face.center().x(), g.cover.top());

    // Radius that leaves room for ticks and labels above and beside the arc; the tick and
    // label sizes follow the radius, so estimate once and refine.
    const double sinHalf = std::sin(60.0 * DegToRad);  // horizontal reach of the 120° ends
    double radius = qMin(g.pivot.y() - g.face.top(), g.face.width() / 2.0);
    for (int pass = 0; pass < 2; ++pass) {
        g.majorTick = qMax(4.0, radius * MajorTickFraction);
        g.minorTick = qMax(2.0, radius * MinorTickFraction);
        g.labelPixels = qBound(MinLabelPixels, int(radius * LabelFontFraction), MaxLabelPixels);
        const QFontMetricsF fm(GaugeFont(g.labelPixels));
        const double labelW = fm.horizontalAdvance(QStringLiteral("-000.0"));
        const double labelH = fm.height();
        const double outside = g.majorTick + LabelGap;
        const double up = g.pivot.y() - g.face.top() - EdgePad - outside - labelH;
        const double side = (g.face.width() / 2.0 - EdgePad - labelW) / sinHalf - outside;
        radius = qMax(8.0, qMin(up, side));
    }
    g.radius = radius;
    g.headLength = qMin(HeadSize, radius * 0.3);
    return g;
}

void LevelMeter::rebuildFace() {
    geo_ = computeGeometry();
    needleKey_ = tipKey();
    paintedNeedle_ = needleArea();
    const qreal dpr = devicePixelRatioF();
    const QSize px = (QSizeF(size()) * dpr).toSize();
    if (px.isEmpty()) {
        face_ = QImage();
        return;
    }
    face_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
    face_.setDevicePixelRatio(dpr);
    // A new image's pixels are whatever the memory held; a rim that is not opaque is blended
    // over them.
    face_.fill(Qt::transparent);
    QPainter p(&face_);
    paintFace(p);
    p.end();

    // The pivot's cover, drawn over the needle at every repaint: a copy is far cheaper than
    // the chord's outline and fill worked out afresh.
    const QRect cover = anchorRect().adjusted(-1, -1, 1, 1).toAlignedRect();
    pivotAt_ = cover.topLeft();
    pivot_ = QPixmap((QSizeF(cover.size()) * dpr).toSize());
    pivot_.setDevicePixelRatio(dpr);
    pivot_.fill(Qt::transparent);
    QPainter c(&pivot_);
    c.translate(-pivotAt_);
    paintPivot(c);
    picture_ = QImage();  // made afresh from the new face
    pictureNeedle_ = QRegion();
}

void LevelMeter::paintPivot(QPainter &p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colours_.gaugeRim);
    p.setPen(QPen(colours_.gaugeRimShadow, 1.0));
    p.drawChord(anchorRect(), 0, 180 * 16);
}

void LevelMeter::paintFace(QPainter &p) const {
    const QColor buttonFace = colours_.gaugeRim;
    const QColor ink = isEnabled() ? colours_.gaugeInk : colours_.staleText;
    const QRectF all(rect());

    // Raised frame: button-face rims with a light top-left and dark bottom-right edge, and a
    // sunken edge around the dial.
    p.fillRect(all, buttonFace);
    auto bevel = [&p](QRectF r, int width, const QColor &topLeft, const QColor &bottomRight) {
        for (int i = 0; i < width; ++i) {
            p.setPen(topLeft);
            p.drawLine(QPointF(r.left(), r.bottom()), r.topLeft());
            p.drawLine(r.topLeft(), r.topRight());
            p.setPen(bottomRight);
            p.drawLine(r.topRight(), r.bottomRight());
            p.drawLine(r.bottomRight(), QPointF(r.left(), r.bottom()));
            r.adjust(1, 1, -1, -1);
        }
    };
    bevel(all.adjusted(0, 0, -1, -1), OuterBevel, colours_.gaugeRimLight, colours_.gaugeRimShadow);
    const QRectF dialEdge =
        geo_.face.adjusted(-InnerBevel, -InnerBevel, InnerBevel - 1, InnerBevel - 1);
    bevel(dialEdge, InnerBevel, colours_.gaugeRimShadow, colours_.gaugeRimLight);
    p.fillRect(geo_.face, colours_.gaugeFace);

    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(geo_.face);

    // Scale line and ticks.
    const GaugeScaleLayout layout;
    const double start = 90.0 + layout.sweep / 2.0;
    QPen scalePen(ink, 1.5);
    scalePen.setCapStyle(Qt::FlatCap);
    p.setPen(scalePen);
    const QRectF arcBox(geo_.pivot.x() - geo_.radius, geo_.pivot.y() - geo_.radius, 2 * geo_.radius,
                        2 * geo_.radius);
    p.drawArc(arcBox, int(std::lround((start - layout.sweep) * 16)),
              int(std::lround(layout.sweep * 16)));
    paintZones(p);
    p.setPen(scalePen);

    const QFont labelFont = GaugeFont(geo_.labelPixels);
    p.setFont(labelFont);
    const QFontMetricsF fm(labelFont);
    const QVector<GaugeTick> ticks = GaugeTicks(minimum_, maximum_, layout);
    QVector<QRectF> labelBoxes;
    QVector<int> labelled;
    for (int i = 0; i < ticks.size(); ++i) {
        const GaugeTick &t = ticks[i];
        const double len = t.major ? geo_.majorTick : geo_.minorTick;
        p.setPen(QPen(ink, t.major ? 1.5 : 1.0));
        p.drawLine(Polar(geo_.pivot, geo_.radius, t.angle),
                   Polar(geo_.pivot, geo_.radius + len, t.angle));
        if (t.major) labelled << i;
    }
    // The ends are labelled first; an inner label that would overlap one already placed is
    // left out on a small gauge.
    if (labelled.size() > 1) labelled.move(labelled.size() - 1, 1);
    p.setPen(ink);
    for (const int i : labelled) {
        const GaugeTick &t = ticks[i];
        // The label's centre sits on the tick's line, its near edge just beyond the tick.
        const double w = fm.horizontalAdvance(t.label);
        const double h = fm.height();
        const double a = t.angle * DegToRad;
        const double reach = std::abs(std::cos(a)) * w / 2.0 + std::abs(std::sin(a)) * h / 2.0;
        const QPointF c =
            Polar(geo_.pivot, geo_.radius + geo_.majorTick + LabelGap + reach, t.angle);
        const QRectF box(c.x() - w / 2.0, c.y() - h / 2.0, w, h);
        const QRectF spaced = box.adjusted(-LabelGap, 0, LabelGap, 0);
        if (std::any_of(labelBoxes.cbegin(), labelBoxes.cend(),
                        [&spaced](const QRectF &b) { return b.intersects(spaced); }))
            continue;
        labelBoxes << box;
        p.drawText(box, Qt::AlignCenter, t.label);
    }

    // Cover band under the pivot, with the caption.
    p.setClipping(false);
    p.fillRect(geo_.cover, buttonFace);
    p.setPen(QPen(colours_.gaugeRimShadow, 1.0));
    p.drawLine(geo_.cover.topLeft(), geo_.cover.topRight());
    const QString caption = ShownCaption();
    if (!caption.isEmpty()) {
        QFont font = GaugeFont(CaptionPixels);
        font.setBold(alarm_);
        p.setFont(font);
        p.setPen(alarm_ ? colours_.alarm : isEnabled() ? colours_.captionText : colours_.staleText);
        const QRectF textBox = geo_.cover.adjusted(4, AnchorSize * 0.2, -4, 0);
        p.drawText(textBox, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, caption);
    }
}

void LevelMeter::paintZones(QPainter &p) const {
    if (zones_.isEmpty()) return;
    // A band just inside the scale line, as wide as a minor tick is long.
    const double width = geo_.minorTick;
    const double r = geo_.radius - width / 2.0 - 1.0;
    if (r <= width) return;
    QPen band(colours_.alarm, width);
    band.setCapStyle(Qt::FlatCap);
    p.setPen(band);
    p.setBrush(Qt::NoBrush);
    const QRectF box(geo_.pivot.x() - r, geo_.pivot.y() - r, 2 * r, 2 * r);
    for (const Zone &z : zones_) {
        const double from = std::clamp(std::min(z.from, z.to), minimum_, maximum_);
        const double to = std::clamp(std::max(z.from, z.to), minimum_, maximum_);
        if (!(to > from)) continue;
        // Angles grow anticlockwise: the lower value lies further round.
        const double a0 = GaugeAngle(minimum_, maximum_, to);
        const double a1 = GaugeAngle(minimum_, maximum_, from);
        p.drawArc(box, int(std::lround(a0 * 16)), int(std::lround((a1 - a0) * 16)));
    }
}

QPointF LevelMeter::needleTip(double angle) const {
    return Polar(geo_.pivot, geo_.radius, angle);
}

LevelMeter::NeedleShape LevelMeter::needleShape() const {
    const double a = needleAngle_;
    const QPointF tip = needleTip(a);
    const QPointF headBase = Polar(geo_.pivot, geo_.radius - geo_.headLength, a);
    const double halfWidth = geo_.headLength * std::tan(HeadAngle / 2.0 * DegToRad);
    const QPointF across(std::sin(a * DegToRad) * halfWidth, std::cos(a * DegToRad) * halfWidth);
    return {headBase, QPolygonF({tip, headBase + across, headBase - across})};
}

QRectF LevelMeter::anchorRect() const {
    return {geo_.pivot.x() - AnchorSize, geo_.pivot.y() - AnchorSize, 2 * AnchorSize,
            2 * AnchorSize};
}

void LevelMeter::drawNeedleShape(QPainter &p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const NeedleShape shape = needleShape();
    const QColor needle = !isEnabled() ? colours_.staleText
                          : alarm_     ? colours_.alarm
                                       : colours_.needle;
    // A plain wide line and a convex shape: both have the raster engine's fast paths, which a
    // general outline, or a shape with an outline pen, does not.
    QPen body(needle, NeedleWidth);
    body.setCapStyle(Qt::FlatCap);
    p.setPen(body);
    p.drawLine(geo_.pivot, shape.headBase);
    // The head reaches half a pixel beyond its shape, as a one-pixel pen around it would.
    const double a = needleAngle_ * DegToRad;
    const QPointF along(std::cos(a), -std::sin(a));
    const QPointF across(std::sin(a), std::cos(a));
    const double half = geo_.headLength * std::tan(HeadAngle / 2.0 * DegToRad) + HeadPen;
    const QPointF base = shape.headBase - along * HeadPen;
    const QPointF head[] = {needleTip(needleAngle_) + along * HeadPen, base + across * half,
                            base - across * half};
    p.setPen(Qt::NoPen);
    p.setBrush(needle);
    p.drawConvexPolygon(head, int(std::size(head)));
}

void LevelMeter::updatePicture() {
    const RenderedNeedle now{needleKey_, isEnabled(), alarm_, colours_.needle.rgba(), size()};
    if (now == renderedNeedle_ && picture_.size() == face_.size()) return;
    const qreal dpr = face_.devicePixelRatio();
    if (picture_.size() != face_.size() || pictureNeedle_.isEmpty()) {
        picture_ = face_.copy();
        picture_.setDevicePixelRatio(dpr);
    } else {
        // Where the needle was, the face comes back row by row: a plain copy of memory.
        const QRect bounds = picture_.rect();
        uchar *bits = picture_.bits();
        for (const QRect &r : pictureNeedle_) {
            const QRect device =
                QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect() & bounds;
            CopyRows(face_, device, bits, picture_.bytesPerLine(), device.topLeft());
        }
    }
    // The needle is drawn on the picture, whose only clip is its edge: drawn straight onto the
    // widget, every pixel of its smoothed outline would be tested against the many rectangles
    // of the area being repainted. The pivot's cover goes over its root.
    QPainter p(&picture_);
    drawNeedleShape(p);
    p.drawPixmap(pivotAt_, pivot_);
    pictureNeedle_ = needleArea();
    renderedNeedle_ = now;
}

QRegion LevelMeter::needleArea() const {
    if (areaFor_ == needleAngle_ && areaGeometry_ == geo_.face && !needleArea_.isEmpty())
        return needleArea_;
    areaFor_ = needleAngle_;
    areaGeometry_ = geo_.face;
    needleArea_ = computeNeedleArea();
    return needleArea_;
}

QRegion LevelMeter::computeNeedleArea() const {
    // Pixels beyond a shape's outline that its pen and antialiasing may touch.
    constexpr double Reach = 2.0;
    const auto boxed = [](const QRectF &r, double reach) {
        return r.normalized().adjusted(-reach, -reach, reach, reach).toAlignedRect();
    };
    const NeedleShape shape = needleShape();
    // The body in short pieces, each in a box of its own: one box around a slanted needle would
    // be mostly dial, and all of it goes to the screen each time the needle moves.
    const QLineF body(geo_.pivot, shape.headBase);
    const int pieces = std::clamp(int(std::ceil(body.length() / NeedlePiece)), 1, 64);
    QRegion area;
    for (int i = 0; i < pieces; ++i)
        area +=
            boxed(QRectF(body.pointAt(double(i) / pieces), body.pointAt(double(i + 1) / pieces)),
                  NeedleWidth / 2.0 + Reach);
    area += boxed(shape.head.boundingRect(), 0.5 + Reach);
    // The upper half of the pivot's cover, and its straight edge's pen.
    QRectF cover = anchorRect();
    cover.setBottom(geo_.pivot.y());
    area += boxed(cover, 0.5 + Reach);
    return area;
}

QPoint LevelMeter::tipKey() const {
    const double q = devicePixelRatioF() * 4.0;
    const QPointF tip = needleTip(needleAngle_);
    return {int(std::lround(tip.x() * q)), int(std::lround(tip.y() * q))};
}

bool LevelMeter::moveNeedle() {
    const QPoint key = tipKey();
    if (key == needleKey_) return false;
    needleKey_ = key;
    // Repaint where the needle was and where it goes; the face pixmap fills in behind it.
    const QRegion now = needleArea();
    RepaintSoon(pacer_, this, paintedNeedle_ | now);
    paintedNeedle_ = now;
    return true;
}

void LevelMeter::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    rebuildFace();
}

void LevelMeter::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange || event->type() == QEvent::EnabledChange) {
        rebuildFace();
        update();
    }
}

void LevelMeter::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    update();
}

void LevelMeter::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

void LevelMeter::paintEvent(QPaintEvent *event) {
    const qreal dpr = devicePixelRatioF();
    const QSize px = (QSizeF(size()) * dpr).toSize();
    if (face_.size() != px) rebuildFace();
    updatePicture();
    QPainter p(this);
    // Only the picture under the area to repaint is copied. Straight into the window's image
    // only while the rim's colour, which the face starts from, leaves every pixel opaque.
    if (colours_.gaugeRim.alpha() != 255 || !CopyIntoDevice(p, event->region(), picture_))
        for (const QRect &r : event->region())
            DrawInRows(p, r, picture_, QPoint());
    // Shown when the keyboard brought the focus here, as the style shows it on the other
    // controls.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Where the keyboard is. The style's own focus frame is a faint tint of the highlight
        // in some styles; this one stands out from the face in both schemes.
        const QRectF mark = QRectF(geo_.face.toAlignedRect())
                                .adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset);
        p.setPen(QPen(colours_.focusMark, FocusPen, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(mark);
    }
    paintedNeedle_ = needleArea();
}
