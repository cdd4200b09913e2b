/*
 * Keeps one window's placement in its section of the settings store under the keys Left, Top,
 * Width, Height and Maximized. Save stores the normal geometry even while the window is maximised,
 * so a restored window that is later un-maximised returns to that place. Restore reads the keys
 * back, moves an off-screen corner onto the primary screen, clamps the size and sets the maximised
 * flag last.
 */
#include "app/FormState.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/IniFile.h"

namespace {
constexpr char KeyLeft[] = "Left";
constexpr char KeyTop[] = "Top";
constexpr char KeyWidth[] = "Width";
constexpr char KeyHeight[] = "Height";
constexpr char KeyMaximized[] = "Maximized";
// Smallest size taken from the file, so a hand-edited 0 cannot make a window vanish.
constexpr int MinSavedExtent = 50;
}  // namespace

FormState::FormState(IniFile &ini, QByteArray section, QWidget *window, bool saveSize)
    : ini_(ini), section_(std::move(section)), window_(window), saveSize_(saveSize) {}

// Only the corner decides. A section with Left and Top but no size still counts as saved, and
// Restore then keeps the window's current size as the fallback.
bool FormState::Saved() {
    return ini_.HasKey(section_, KeyLeft) && ini_.HasKey(section_, KeyTop);
}

void FormState::Save() {
    const bool maximized = window_->isMaximized();
    const QRect normal = maximized ? window_->normalGeometry() : window_->geometry();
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
    // Only the top-left point is tested, so a window whose corner is on a screen but whose body
    // runs off it is left where it is.
    if (!QGuiApplication::screenAt(corner)) {
        const QScreen *primary = QGuiApplication::primaryScreen();
        corner = primary ? primary->geometry().topLeft() : QPoint(0, 0);
    }
    if (saveSize_) {
        const int w = ini_.ReadInteger(section_, KeyWidth, window_->width());
        const int h = ini_.ReadInteger(section_, KeyHeight, window_->height());
        window_->resize(qMax(w, MinSavedExtent), qMax(h, MinSavedExtent));
    }
    window_->move(corner);
    if (ini_.ReadBool(section_, KeyMaximized, false)) {
        window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
    }
    return true;
}
