/*
 * Saves and restores a window's position, its maximized state and, optionally, its size under one
 * ini section. It also centres a window over an owner, clamped to a screen's available area.
 * Restore does nothing unless Left and Top were both saved. While maximized, Save writes the
 * normal geometry, so the restored window keeps its unmaximized size beneath the maximized state.
 */
#include "ui/FormState.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "base/IniFile.h"

namespace {
constexpr char KeyLeft[] = "Left";
constexpr char KeyTop[] = "Top";
constexpr char KeyWidth[] = "Width";
constexpr char KeyHeight[] = "Height";
constexpr char KeyMaximized[] = "Maximized";
// Smallest size taken from the file, so a hand-edited 0 cannot make a window vanish.
constexpr int MinSavedExtent = 50;
}  // namespace

// Example: an owner centred at (1800,400) and a 200x100 window give a corner of (1700,350); an
// area spanning x 0..1919 then clamps x to 1920-200 = 1720.
QPoint CentredWithin(const QRect &owner, const QSize &size, const QRect &area) {
    QPoint corner = owner.center() - QPoint(size.width() / 2, size.height() / 2);
    if (area.isEmpty()) return corner;
    // Right and bottom first, so a window larger than the area keeps its top-left corner in it.
    corner.setX(qMax(area.left(), qMin(corner.x(), area.right() + 1 - size.width())));
    corner.setY(qMax(area.top(), qMin(corner.y(), area.bottom() + 1 - size.height())));
    return corner;
}

void CentreOver(QWidget *window, const QWidget *owner) {
    if (!window || !owner) return;
    const QRect frame = owner->frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    // Falls back to the owner's screen when the frame's centre lies on no screen.
    if (!screen) screen = owner->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Before its first show a window has no frame yet; its frame is then taken as its size.
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    window->move(CentredWithin(frame, size, area));
}

FormState::FormState(IniFile &ini, QByteArray section, QWidget *window, bool saveSize)
    : ini_(ini), section_(std::move(section)), window_(window), saveSize_(saveSize) {}

bool FormState::Saved() {
    return ini_.HasKey(section_, KeyLeft) && ini_.HasKey(section_, KeyTop);
}

void FormState::Save() {
    const bool maximized = window_->isMaximized();
    const QRect normal = maximized ? window_->normalGeometry() : window_->geometry();
    // pos() is the frame's top-left corner, which move() in Restore takes back as given.
    const QPoint corner = maximized ? normal.topLeft() : window_->pos();
    ini_.WriteInteger(section_, KeyLeft, corner.x());
    ini_.WriteInteger(section_, KeyTop, corner.y());
    if (saveSize_) {
        ini_.WriteInteger(section_, KeyWidth, normal.width());
        ini_.WriteInteger(section_, KeyHeight, normal.height());
    }
    ini_.WriteBool(section_, KeyMaximized, maximized);
}

bool FormState::Restore() {
    if (!Saved()) return false;
    QPoint corner(ini_.ReadInteger(section_, KeyLeft, 0), ini_.ReadInteger(section_, KeyTop, 0));
    // A corner that lies on no current screen, such as a detached monitor's, is moved to the
    // primary screen's top-left.
    if (!QGuiApplication::screenAt(corner)) {
        const QScreen *primary = QGuiApplication::primaryScreen();
        corner = primary ? primary->geometry().topLeft() : QPoint(0, 0);
    }
    if (saveSize_) {
        // A missing size key keeps the window's current size.
        const int w = ini_.ReadInteger(section_, KeyWidth, window_->width());
        const int h = ini_.ReadInteger(section_, KeyHeight, window_->height());
        // Example: a saved width of 0 becomes 50.
        window_->resize(qMax(w, MinSavedExtent), qMax(h, MinSavedExtent));
    }
    window_->move(corner);
    // Maximizing comes after the resize and move, so those set the geometry that unmaximizing
    // returns to.
    if (ini_.ReadBool(section_, KeyMaximized, false)) {
        window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
    }
    return true;
}
