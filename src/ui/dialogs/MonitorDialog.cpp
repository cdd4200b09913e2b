/*
 * Edits where the radio's meters are published, through three callbacks the owner supplies. One
 * reads the current configuration, one applies a changed configuration and returns why it failed,
 * and one describes what publishing is doing. ShowSettings loads the fields and keeps that
 * configuration as shown_. Config starts from shown_ and accept compares against it, so OK with
 * nothing changed closes without applying anything. A one-second timer refreshes the state line;
 * ShowSettings starts it and finishing the dialog stops it, so ShowSettings must be called on
 * every opening.
 */
#include "ui/dialogs/MonitorDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Version.h"

// The callbacks are only stored here and none is called until ShowSettings, so the fields stay
// empty until then.
TMonitorDlg::TMonitorDlg(std::function<MonitorConfig()> config,
                         std::function<QString(const MonitorConfig &)> commit,
                         std::function<QString()> state, QWidget *parent)
    : QDialog(parent),
      config_(std::move(config)),
      commit_(std::move(commit)),
      state_(std::move(state)) {
    setObjectName(QStringLiteral("MonitorDlg"));
    setWindowTitle(VersionedTitle(tr("Station Monitoring")));

    EnabledChk = new QCheckBox(tr("&Publish the radio's meters"), this);
    EnabledChk->setObjectName(QStringLiteral("EnabledChk"));
    // Each field is a child of the dialog, found by its object name. A field with an empty
    // placeholder still gets a minimum width of three average characters.
    auto edit = [this](const char *name, const QString &placeholder) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setPlaceholderText(placeholder);
        // Wide enough for its hint, which says what the field takes.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(placeholder) +
                           3 * e->fontMetrics().averageCharWidth());
        return e;
    };
    BrokerEdit = edit("BrokerEdit", tr("mqtt://[user@]host[:port], empty for none"));
    PasswordEdit = edit("PasswordEdit", QString());
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordFileEdit = edit("PasswordFileEdit", tr("a file whose first line is the password"));
    PrefixEdit = edit("PrefixEdit", QString());
    DiscoveryEdit = edit("DiscoveryEdit", tr("empty: no Home Assistant discovery"));
    MetricsEdit = edit("MetricsEdit", tr("127.0.0.1:9464, empty for none"));
    PeriodSpin = new QSpinBox(this);
    PeriodSpin->setObjectName(QStringLiteral("PeriodSpin"));
    PeriodSpin->setRange(MonitorConfig::MinPeriodMs, MonitorConfig::MaxPeriodMs);
    PeriodSpin->setSingleStep(100);
    PeriodSpin->setSuffix(tr(" ms"));
    StateLbl = new QLabel(this);
    StateLbl->setObjectName(QStringLiteral("StateLbl"));
    StateLbl->setWordWrap(true);
    StateLbl->setTextFormat(Qt::PlainText);
    StateLbl->setAccessibleName(tr("Publishing now"));
    ErrorLbl = new QLabel(this);
    ErrorLbl->setObjectName(QStringLiteral("ErrorLbl"));
    ErrorLbl->setWordWrap(true);
    ErrorLbl->setTextFormat(Qt::PlainText);
    // Hidden until accept has a reason to refuse; ShowSettings hides it again.
    ErrorLbl->hide();
    QFont bold = ErrorLbl->font();
    bold.setBold(true);
    ErrorLbl->setFont(bold);

    auto *form = new QFormLayout;
    form->addRow(QString(), EnabledChk);
    form->addRow(tr("MQTT &broker:"), BrokerEdit);
    form->addRow(tr("Pass&word:"), PasswordEdit);
    form->addRow(tr("Password &file:"), PasswordFileEdit);
    form->addRow(tr("&Topic prefix:"), PrefixEdit);
    form->addRow(tr("&Home Assistant prefix:"), DiscoveryEdit);
    form->addRow(tr("Prometheus &endpoint:"), MetricsEdit);
    form->addRow(tr("Pe&riod:"), PeriodSpin);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TMonitorDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TMonitorDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(StateLbl);
    layout->addWidget(ErrorLbl);
    layout->addWidget(buttons);

    // What publishing does changes while the dialog is open (the broker answers, goes away).
    auto *refresh = new QTimer(this);
    refresh->setInterval(1000);
    connect(refresh, &QTimer::timeout, this, &TMonitorDlg::ShowState);
    // Stops on OK and Cancel alike. It is not started here: ShowSettings starts it each time the
    // dialog is shown.
    connect(this, &QDialog::finished, refresh, &QTimer::stop);
    refreshTimer_ = refresh;
}

void TMonitorDlg::ShowSettings() {
    // Kept as the baseline: Config builds on it, and accept commits only when the fields differ
    // from it.
    shown_ = config_();
    EnabledChk->setChecked(shown_.Enabled);
    BrokerEdit->setText(shown_.Mqtt);
    PasswordEdit->setText(QString::fromUtf8(shown_.Password));
    PasswordFileEdit->setText(shown_.PasswordFile);
    PrefixEdit->setText(QString::fromUtf8(shown_.TopicPrefix));
    DiscoveryEdit->setText(QString::fromUtf8(shown_.DiscoveryPrefix));
    MetricsEdit->setText(shown_.Metrics);
    PeriodSpin->setValue(shown_.PeriodMs);
    ErrorLbl->hide();
    // Fills the state line at once rather than a second later at the first tick.
    ShowState();
    refreshTimer_->start();
    show();
    raise();
    activateWindow();
}

MonitorConfig TMonitorDlg::Config() const {
    // Starting from shown_ carries over any setting that this form has no field for.
    MonitorConfig c = shown_;
    c.Enabled = EnabledChk->isChecked();
    c.Mqtt = BrokerEdit->text().trimmed();
    // The password is the only text taken untrimmed, so leading or trailing spaces in it are kept.
    c.Password = PasswordEdit->text().toUtf8();
    c.PasswordFile = PasswordFileEdit->text().trimmed();
    c.TopicPrefix = PrefixEdit->text().trimmed().toUtf8();
    c.DiscoveryPrefix = DiscoveryEdit->text().trimmed().toUtf8();
    c.Metrics = MetricsEdit->text().trimmed();
    c.PeriodMs = PeriodSpin->value();
    return c;
}

void TMonitorDlg::ShowState() {
    StateLbl->setText(state_());
}

void TMonitorDlg::accept() {
    const MonitorConfig c = Config();
    QString why = c.Problem();
    // Enabled with neither an MQTT broker nor a Prometheus endpoint is refused here, but only
    // after MonitorConfig's own check has passed.
    if (why.isEmpty() && c.Enabled && c.Mqtt.isEmpty() && c.Metrics.isEmpty())
        why = tr("Give an MQTT broker, a Prometheus endpoint or both.");
    // An unchanged configuration closes the dialog without calling commit_. A failed commit keeps
    // the dialog open and shows commit_'s reason.
    if (why.isEmpty() && c != shown_) why = commit_(c);
    if (!why.isEmpty()) {
        ErrorLbl->setText(why);
        ErrorLbl->show();
        // The dialog stays open with the user's entries as typed, so they can be corrected.
        return;
    }
    QDialog::accept();
}
