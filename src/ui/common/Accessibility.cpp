#include "ui/common/Accessibility.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

#include "ui/meter/LevelMeter.h"

namespace {
constexpr char WindowProperty[] = "dorvAccessibleWindow";

class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(LevelMeter *gauge)
        : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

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

// An alarm's words: an alert, named by what it says.
class BannerAccessible : public QAccessibleWidget {
public:
    explicit BannerAccessible(QLabel *banner)
        : QAccessibleWidget(banner, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *Factory(const QString &className, QObject *object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("LevelMeter"))
        return new GaugeAccessible(static_cast<LevelMeter *>(widget));
    if (className == QLatin1String("AlarmBanner"))
        return new BannerAccessible(static_cast<QLabel *>(widget));
    if (className == QLatin1String("ChartPlot"))
        return new QAccessibleWidget(widget, QAccessible::Chart);
    if (widget->isWindow() && widget->property(WindowProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}
}  // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

void MarkAsWindow(QWidget *window) {
    InstallAccessibility();
    window->setProperty(WindowProperty, true);
}
