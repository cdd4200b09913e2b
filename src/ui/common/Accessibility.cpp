/*
 * Qt's accessibility layer calls a factory installed here with each object's class name, and the
 * factory gives the program's own widgets roles and interfaces: the level meter as a progress bar
 * with a value, the range spin box with its limits and with text editing through its line edit,
 * the alarm banner and the spoken alert as alerts, the chart plot as a chart, and marked top-level
 * widgets as windows. InstallAccessibility installs the factory once. MarkAsWindow and the
 * SpokenAlert constructor call it themselves before relying on it. SpokenAlert::Say stores its
 * words and then raises the events that make readers announce them.
 */
#include "ui/common/Accessibility.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

#include "ui/common/RangeSpinBox.h"
#include "ui/meter/LevelMeter.h"

namespace {
// Dynamic property that MarkAsWindow sets and Factory reads; only top-level widgets that carry it
// get the window role.
constexpr char WindowProperty[] = "dorvAccessibleWindow";

class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(LevelMeter *gauge)
        : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    // The cast to the value-interface base matters because of multiple inheritance: the pointer
    // returned must point at that base's subobject, not at the widget wrapper.
    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return gauge()->Value(); }
    void setCurrentValue(const QVariant &) override {}  // it shows the radio's value
    QVariant maximumValue() const override { return gauge()->Maximum(); }
    QVariant minimumValue() const override { return gauge()->Minimum(); }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    LevelMeter *gauge() const { return static_cast<LevelMeter *>(widget()); }
};

// A number box whose own range is wider than its limits, so that a value beyond them can be
// typed: screen readers are told the limits, not that range. Its text, caret and editing are
// its line's, as for any other number box.
class SpinBoxAccessible : public QAccessibleWidget,
                          public QAccessibleValueInterface,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit SpinBoxAccessible(RangeSpinBox *box) : QAccessibleWidget(box, QAccessible::SpinBox) {}

    // The text and editing interfaces are offered only when the box has a QLineEdit child, since
    // every text method below goes through line().
    void *interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
            case QAccessible::ValueInterface:
                return static_cast<QAccessibleValueInterface *>(this);
            case QAccessible::TextInterface:
                return line() ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
            case QAccessible::EditableTextInterface:
                return line() ? static_cast<QAccessibleEditableTextInterface *>(this) : nullptr;
            default:
                return QAccessibleWidget::interface_cast(type);
        }
    }

    // The Value text is the box's text as displayed, not the bare number that currentValue gives.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return box()->text();
        return QAccessibleWidget::text(t);
    }

    // --- Value ---
    QVariant currentValue() const override { return box()->value(); }
    // Values are bounded by the box's limits, not by its wider range: with Lowest 0 and Highest
    // 100, a request of 150 sets 100, and a variant that is not a number converts to 0.
    void setCurrentValue(const QVariant &value) override {
        box()->setValue(qBound(box()->Lowest(), value.toInt(), box()->Highest()));
    }
    QVariant maximumValue() const override { return box()->Highest(); }
    QVariant minimumValue() const override { return box()->Lowest(); }
    QVariant minimumStepSize() const override { return box()->singleStep(); }

    // The two step actions extend the base actions, and doAction maps them to stepBy(±1), one
    // single step each.
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::increaseAction()
                                                << QAccessibleActionInterface::decreaseAction();
    }
    void doAction(const QString &name) override {
        if (name == QAccessibleActionInterface::increaseAction())
            box()->stepBy(1);
        else if (name == QAccessibleActionInterface::decreaseAction())
            box()->stepBy(-1);
        else
            QAccessibleWidget::doAction(name);
    }

    // --- Text: the line's, offsets held within it ---
    void selection(int n, int *start, int *end) const override {
        *start = *end = 0;
        // At most one selection exists, number 0; any other number, or no selected text, reports
        // the empty range 0..0. Otherwise the end is the start plus the selected length: start 2
        // with "34" selected gives 2..4.
        if (n != 0 || !line()->hasSelectedText()) return;
        *start = line()->selectionStart();
        *end = *start + int(line()->selectedText().size());
    }
    int selectionCount() const override { return line()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { line()->deselect(); }
    // Both ends are held within 0..characterCount: for the text "42", start -3 and end 9 select
    // from 0 with length 2.
    void setSelection(int, int start, int end) override {
        start = clamp(start);
        line()->setSelection(start, clamp(end) - start);
    }
    int cursorPosition() const override { return line()->cursorPosition(); }
    void setCursorPosition(int position) override { line()->setCursorPosition(clamp(position)); }
    // The ends are clamped and the length is floored at 0, so an end before the start gives an
    // empty string.
    QString text(int start, int end) const override {
        start = clamp(start);
        return line()->text().mid(start, qMax(0, clamp(end) - start));
    }
    int characterCount() const override { return int(line()->text().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole text is reported as one run with no attributes.
    QString attributes(int, int *start, int *end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // --- Editing, through the line so the box checks what is typed ---
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    // Replacing is done by selecting the range and inserting into the line. An end before the
    // start is raised to the start, so start 3 with end 1 inserts at offset 3.
    void replaceText(int start, int end, const QString &text) override {
        start = clamp(start);
        end = qMax(start, clamp(end));
        line()->setSelection(start, end - start);
        line()->insert(text);
    }

private:
    RangeSpinBox *box() const { return static_cast<RangeSpinBox *>(widget()); }
    // This is the box's first QLineEdit child, which may be null.
    QLineEdit *line() const { return box()->findChild<QLineEdit *>(); }
    int clamp(int offset) const { return qBound(0, offset, characterCount()); }
};

// An alarm's words: an alert, named by what it says, whole even where the screen cuts it.
class BannerAccessible : public QAccessibleWidget {
public:
    explicit BannerAccessible(QLabel *banner)
        : QAccessibleWidget(banner, QAccessible::AlertMessage) {}
    // The name is the accessible name when one is set, and the label's text otherwise.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString whole = widget()->accessibleName();
            return whole.isEmpty() ? static_cast<QLabel *>(widget())->text() : whole;
        }
        return QAccessibleWidget::text(t);
    }
};

// Words for screen readers alone, as an alert.
class SpokenAlertAccessible : public QAccessibleWidget {
public:
    explicit SpokenAlertAccessible(SpokenAlert *alert)
        : QAccessibleWidget(alert, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override {
        // The name is whatever was last passed to Say.
        if (t == QAccessible::Name) return static_cast<SpokenAlert *>(widget())->Words();
        return QAccessibleWidget::text(t);
    }
};

// The widget is matched by the class name that Qt passes and then static_cast to the type expected
// for that name, so a class with one of these names must be of that type. Class names are checked
// before the window property. A null return leaves the object to Qt's other factories and its
// defaults.
QAccessibleInterface *Factory(const QString &className, QObject *object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("LevelMeter"))
        return new GaugeAccessible(static_cast<LevelMeter *>(widget));
    if (className == QLatin1String("RangeSpinBox"))
        return new SpinBoxAccessible(static_cast<RangeSpinBox *>(widget));
    if (className == QLatin1String("AlarmBanner"))
        return new BannerAccessible(static_cast<QLabel *>(widget));
    if (className == QLatin1String("SpokenAlert"))
        return new SpokenAlertAccessible(static_cast<SpokenAlert *>(widget));
    if (className == QLatin1String("ChartPlot"))
        return new QAccessibleWidget(widget, QAccessible::Chart);
    if (widget->isWindow() && widget->property(WindowProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}
}  // namespace

void InstallAccessibility() {
    // The static flag makes repeated calls, from MarkAsWindow and from every SpokenAlert, install
    // the factory only once.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

void MarkAsWindow(QWidget *window) {
    // Installing first means the property is being read by a factory by the time the window is
    // shown.
    InstallAccessibility();
    window->setProperty(WindowProperty, true);
}

void TellAlert(QObject *alert) {
    // Both events are sent, ObjectShow first and then Alert, for the same object.
    QAccessibleEvent shown(alert, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent said(alert, QAccessible::Alert);
    QAccessible::updateAccessibility(&said);
}

SpokenAlert::SpokenAlert(QWidget *parent) : QWidget(parent) {
    InstallAccessibility();
    setObjectName(QStringLiteral("SpokenAlert"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shown, so that it is part of the window for screen readers, but of no size: it is heard,
    // not seen.
    setGeometry(0, 0, 0, 0);
}

void SpokenAlert::Say(const QString &words) {
    // The words are stored before the events are sent, so a reader that asks for the alert's name
    // in response gets the new words.
    words_ = words;
    TellAlert(this);
}
