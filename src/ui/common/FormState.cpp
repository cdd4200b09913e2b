#include "ui/common/FormState.h"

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

QPoint KeptWithin(QPoint corner, const QSize &size, const QRect &area) {
    if (area.isEmpty()) return corner;
    // Right and bottom first, so a window larger than the area keeps its top-left corner in it.
    corner.setX(qMax(area.left(), qMin(corner.x(), area.right() + 1 - size.width())));
    corner.setY(qMax(area.top(), qMin(corner.y(), area.bottom() + 1 - size.height())));
    return corner;
}

QPoint CentredWithin(const QRect &owner, const QSize &size, const QRect &area) {
    return KeptWithin(owner.center() - QPoint(size.width() / 2, size.height() / 2), size, area);
}

void CentreOver(QWidget *window, const QWidget *owner) {
    if (!window || !owner) return;
    const QRect frame = owner->frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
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
    const QPoint corner = maximized ? normal.topLeft() : window_->pos();
    // One save of the file for the whole placement, not one a key.
    ini_.Hold();
    ini_.WriteInteger(section_, KeyLeft, corner.x());
    ini_.WriteInteger(section_, KeyTop, corner.y());
    if (saveSize_) {
        ini_.WriteInteger(section_, KeyWidth, normal.width());
        ini_.WriteInteger(section_, KeyHeight, normal.height());
    }
    ini_.WriteBool(section_, KeyMaximized, maximized);
    ini_.Release();
}

bool FormState::Restore() {
    if (!Saved()) return false;
    QPoint corner(ini_.ReadInteger(section_, KeyLeft, 0), ini_.ReadInteger(section_, KeyTop, 0));
    const QScreen *screen = QGuiApplication::screenAt(corner);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
        corner = screen ? screen->geometry().topLeft() : QPoint(0, 0);
    }
    // A hand-edited or foreign size never asks for more than the screen can show, and the
    // window keeps all of itself on that screen where it fits.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QSize size = window_->size();
    if (saveSize_) {
        size = QSize(ini_.ReadInteger(section_, KeyWidth, size.width()),
                     ini_.ReadInteger(section_, KeyHeight, size.height()))
                   .expandedTo(QSize(MinSavedExtent, MinSavedExtent))
                   .expandedTo(window_->minimumSize());
        if (!area.isEmpty()) size = size.boundedTo(area.size().expandedTo(window_->minimumSize()));
        window_->resize(size);
    }
    corner = KeptWithin(corner, size, area);
    window_->move(corner);
    if (ini_.ReadBool(section_, KeyMaximized, false)) {
        window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
    }
    return true;
}
