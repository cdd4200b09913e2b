#include "ui/common/FitText.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {
// Around a push button's caption: its frame and the style's padding.
constexpr int ButtonPadding = 8;
// A group's title sits this far in from its frame, each side.
constexpr int TitlePadding = 16;

bool PlacedByHand(const QWidget *w) {
    const QWidget *parent = w->parentWidget();
    return parent && !parent->layout();
}

QList<QWidget *> HandPlaced(const QWidget *window) {
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->window() == window && PlacedByHand(w)) out.append(w);
    return out;
}
}  // namespace

QSize TextRoom(const QWidget *control) {
    const QFontMetrics fm(control->font());
    const auto textHeight = [&] { return fm.height(); };
    if (auto *l = qobject_cast<const QLabel *>(control)) {
        if (l->text().isEmpty() || l->wordWrap()) return {};
        return l->sizeHint();
    }
    if (auto *b = qobject_cast<const QPushButton *>(control)) {
        if (b->text().isEmpty()) return {};
        const QString shown = QString(b->text()).remove(QLatin1Char('&'));
        return {fm.horizontalAdvance(shown) + 2 * ButtonPadding, textHeight() + 6};
    }
    if (auto *b = qobject_cast<const QToolButton *>(control)) {
        if (b->text().isEmpty()) return {};
        const QString shown = QString(b->text()).remove(QLatin1Char('&'));
        return {fm.horizontalAdvance(shown) + 6, textHeight() + 4};
    }
    if (qobject_cast<const QCheckBox *>(control) || qobject_cast<const QRadioButton *>(control)) {
        const auto *b = static_cast<const QAbstractButton *>(control);
        if (b->text().isEmpty()) return {};
        // The mark, the gap after it and the words.
        const QStyle *style = b->style();
        const bool radio = qobject_cast<const QRadioButton *>(b);
        const int mark = style->pixelMetric(
            radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, b);
        const int gap = style->pixelMetric(
            radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr,
            b);
        const QString shown = QString(b->text()).remove(QLatin1Char('&'));
        return {mark + gap + fm.horizontalAdvance(shown), std::max(mark, textHeight())};
    }
    if (auto *g = qobject_cast<const QGroupBox *>(control)) {
        // Its title, and the room its layout needs for what it holds.
        const QString shown = QString(g->title()).remove(QLatin1Char('&'));
        QSize room(shown.isEmpty() ? 0 : fm.horizontalAdvance(shown) + TitlePadding, 0);
        if (g->layout()) room = room.expandedTo(g->layout()->minimumSize());
        return room.width() > 0 ? room : QSize();
    }
    if (auto *c = qobject_cast<const QComboBox *>(control)) {
        int widest = 0;
        for (int i = 0; i < c->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
        if (widest == 0) return {};
        // The text, the drop-down arrow and the frame, as the style sizes a list to its items.
        const QSize hint = c->minimumSizeHint();
        return {std::max(hint.width(), widest + hint.height() + 8), hint.height()};
    }
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(control)) {
        // Its number, the arrows beside it (about as wide as the box is high) and the frame.
        return {fm.horizontalAdvance(s->text()) + s->height() + 6, textHeight() + 4};
    }
    return {};
}

double GrowthToFit(const QWidget *window) {
    double growth = 1.0;
    for (const QWidget *w : HandPlaced(window)) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        const QSize room = TextRoom(w);
        if (!room.isValid() || w->width() <= 0 || w->height() <= 0) continue;
        growth = std::max(
            {growth, double(room.width()) / w->width(), double(room.height()) / w->height()});
    }
    return growth;
}

double GrowToFit(QWidget *window) {
    const double growth = GrowthToFit(window);
    if (growth <= 1.0) return 1.0;
    const auto grown = [growth](int v) { return int(std::ceil(v * growth)); };
    for (QWidget *w : HandPlaced(window)) {
        const QRect g = w->geometry();
        const bool fixed = w->minimumSize() == w->maximumSize();
        const QSize size(grown(g.width()), grown(g.height()));
        if (fixed) w->setFixedSize(size);
        w->setGeometry(QRect(QPoint(grown(g.x()), grown(g.y())), size));
    }
    // Controls sized to their words at this font before growing may now reach further than
    // the window's grown edge: it takes them in, with the design's margin.
    constexpr int Margin = 8;
    QSize size(grown(window->width()), grown(window->height()));
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && PlacedByHand(w))
            size = size.expandedTo(
                QSize(w->geometry().right() + 1 + Margin, w->geometry().bottom() + 1 + Margin));
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(size);
    else
        window->resize(size);
    return growth;
}
