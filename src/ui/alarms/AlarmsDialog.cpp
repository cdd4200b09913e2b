/*
 * Two dialogs that edit the alarm rules. TAlarmRuleDlg edits one rule: its Source, Name and Number
 * combos are filled from the meter table, each narrowing the next. Rule() reads the fields back
 * into an AlarmRule along with the first problem found, and accept refuses to close while there is
 * one. TAlarmsDlg lists the rules from rules_, then, read-only, the sections from refused_, and
 * opens one rule editor at a time for Add or Edit. Each change builds a new list from rules_,
 * hands it to commit_ and refills from rules_, so the list shows what the caller holds after the
 * commit.
 */
#include "ui/alarms/AlarmsDialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

#include "alarms/AlarmWords.h"
#include "base/Version.h"
#include "meters/MeterTable.h"
#include "ui/common/FormState.h"

namespace {
// A number as the user types it: in the desktop's way ("2,5" in much of Europe) or with a point.
bool ReadNumber(const QString &typed, double &out) {
    const QString text = typed.trimmed();
    bool ok = false;
    // The desktop's form is tried first; only if it fails is the C form, with a point, tried.
    out = QLocale().toDouble(text, &ok);
    if (!ok) out = QLocale::c().toDouble(text, &ok);
    // A text that parses to infinity or NaN is refused like any other non-number.
    return ok && std::isfinite(out);
}

QString NumberText(double v) {
    // Up to 10 significant digits in the desktop's form, so 0.1 shows as "0.1" and 2.5 as "2,5"
    // where a comma is the decimal mark.
    return QLocale().toString(v, 'g', 10);
}

// The distinct texts of one field of the meters, in table order.
QStringList Distinct(const MeterTable &meters, const std::function<bool(const TMeterRec &)> &keep,
                     const std::function<QString(const TMeterRec &)> &field) {
    QStringList out;
    // Rows are read from index 1; a row with both Source and Name empty is skipped.
    for (int m = 1; m < meters.count(); ++m) {
        const TMeterRec &r = meters[m];
        if (r.Source.isEmpty() && r.Name.isEmpty()) continue;
        if (!keep(r)) continue;
        const QString text = field(r);
        // The first occurrence keeps its place; later duplicates are dropped.
        if (!out.contains(text)) out.append(text);
    }
    return out;
}

void Refill(QComboBox *combo, const QStringList &items) {
    const QString typed = combo->currentText();
    // Signals are blocked so clear() and addItems do not emit currentTextChanged and set off
    // FillNames or FillNumbers partway through the refill.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    // The editable combo keeps what was typed, even text that is not in the new list.
    combo->setCurrentText(typed);
}
}  // namespace

// --- One rule ---

TAlarmRuleDlg::TAlarmRuleDlg(const MeterTable &meters, QWidget *parent)
    : QDialog(parent), meters_(meters) {
    setObjectName(QStringLiteral("AlarmRuleDlg"));
    setWindowTitle(VersionedTitle(tr("Alarm Rule")));

    auto combo = [this](const char *name, const QString &accessible) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        // NoInsert keeps typed text out of the list, so the list holds only texts from the meter
        // table.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setAccessibleName(accessible);
        return c;
    };
    SourceCombo = combo("SourceCombo", tr("Source"));
    NameCombo = combo("NameCombo", tr("Name"));
    NumberCombo = combo("NumberCombo", tr("Number"));
    auto edit = [this](const char *name, const QString &placeholder) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setPlaceholderText(placeholder);
        return e;
    };
    AboveEdit = edit("AboveEdit", tr("none"));
    BelowEdit = edit("BelowEdit", tr("none"));
    DeadbandEdit = edit("DeadbandEdit", QString());
    DelayEdit = edit("DelayEdit", QString());
    StaleChk = new QCheckBox(tr("Alarm when the meter falls s&ilent"), this);
    StaleChk->setObjectName(QStringLiteral("StaleChk"));
    SoundChk = new QCheckBox(tr("Soun&d"), this);
    SoundChk->setObjectName(QStringLiteral("SoundChk"));
    EnabledChk = new QCheckBox(tr("&Enabled"), this);
    EnabledChk->setObjectName(QStringLiteral("EnabledChk"));
    ErrorLbl = new QLabel(this);
    ErrorLbl->setObjectName(QStringLiteral("ErrorLbl"));
    ErrorLbl->setWordWrap(true);
    ErrorLbl->setTextFormat(Qt::PlainText);
    ErrorLbl->hide();
    QFont bold = ErrorLbl->font();
    bold.setBold(true);
    ErrorLbl->setFont(bold);

    auto *form = new QFormLayout;
    form->addRow(tr("S&ource:"), SourceCombo);
    form->addRow(tr("Na&me:"), NameCombo);
    form->addRow(tr("N&umber:"), NumberCombo);
    form->addRow(tr("&Above:"), AboveEdit);
    form->addRow(tr("&Below:"), BelowEdit);
    form->addRow(tr("Dead&band:"), DeadbandEdit);
    form->addRow(tr("De&lay (ms):"), DelayEdit);
    form->addRow(QString(), StaleChk);
    form->addRow(QString(), SoundChk);
    form->addRow(QString(), EnabledChk);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OKBtn = buttons->button(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TAlarmRuleDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TAlarmRuleDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ErrorLbl);
    layout->addWidget(buttons);

    SourceCombo->addItems(Distinct(
        meters_, [](const TMeterRec &) { return true; },
        [](const TMeterRec &r) { return r.Source.text(); }));
    // Each change of source refills the names, and FillNames refills the numbers in turn.
    connect(SourceCombo, &QComboBox::currentTextChanged, this, &TAlarmRuleDlg::FillNames);
    connect(NameCombo, &QComboBox::currentTextChanged, this, &TAlarmRuleDlg::FillNumbers);
    SetRule({});
}

void TAlarmRuleDlg::FillNames() {
    const QString source = SourceCombo->currentText().trimmed();
    Refill(NameCombo, Distinct(
                          meters_, [&](const TMeterRec &r) { return r.Source.text() == source; },
                          [](const TMeterRec &r) { return r.Name.text(); }));
    // Refill blocked NameCombo's signal, so the numbers must be refilled here explicitly.
    FillNumbers();
}

void TAlarmRuleDlg::FillNumbers() {
    const QString source = SourceCombo->currentText().trimmed();
    const QString name = NameCombo->currentText().trimmed();
    Refill(NumberCombo, Distinct(
                            meters_,
                            [&](const TMeterRec &r) {
                                return r.Source.text() == source && r.Name.text() == name;
                            },
                            [](const TMeterRec &r) { return r.Number.text(); }));
    // One meter of that name: its number is the only choice.
    if (NumberCombo->currentText().isEmpty() && NumberCombo->count() == 1)
        NumberCombo->setCurrentIndex(0);
}

void TAlarmRuleDlg::SetRule(const AlarmRule &rule) {
    // Each field is set before the next list is filled from it. The explicit Fill calls also cover
    // a text that did not change and so emitted no signal.
    SourceCombo->setCurrentText(QString::fromLatin1(rule.Source));
    FillNames();
    NameCombo->setCurrentText(QString::fromLatin1(rule.Name));
    FillNumbers();
    NumberCombo->setCurrentText(QString::fromLatin1(rule.Number));
    AboveEdit->setText(rule.Above ? NumberText(*rule.Above) : QString());
    BelowEdit->setText(rule.Below ? NumberText(*rule.Below) : QString());
    // The deadband and delay always show a number, 0 included; empty limits mean none.
    DeadbandEdit->setText(NumberText(rule.Deadband));
    DelayEdit->setText(QString::number(rule.DelayMs));
    StaleChk->setChecked(rule.Stale);
    SoundChk->setChecked(rule.Sound);
    EnabledChk->setChecked(rule.Enabled);
    // A refusal left from an earlier rule is hidden.
    ErrorLbl->hide();
}

AlarmRule TAlarmRuleDlg::Rule(QString *why) const {
    AlarmRule r;
    QString problem;
    // The combos' trimmed text becomes the rule's Latin-1 bytes.
    const auto latin = [](const QComboBox *c) { return c->currentText().trimmed().toLatin1(); };
    r.Source = latin(SourceCombo);
    r.Name = latin(NameCombo);
    r.Number = latin(NumberCombo);
    const struct {
        QLineEdit *edit;
        std::optional<double> *limit;
        QString what;
    } limits[] = {{AboveEdit, &r.Above, tr("The upper limit")},
                  {BelowEdit, &r.Below, tr("The lower limit")}};
    for (const auto &l : limits) {
        // An empty limit is left unset, meaning no limit on that side; only the first problem
        // found is kept.
        if (l.edit->text().trimmed().isEmpty()) continue;
        double v = 0.0;
        if (ReadNumber(l.edit->text(), v))
            *l.limit = v;
        else if (problem.isEmpty())
            problem = tr("%1 is not a number: %2").arg(l.what, l.edit->text().trimmed());
    }
    double deadband = 0.0;
    if (DeadbandEdit->text().trimmed().isEmpty())
        r.Deadband = 0.0;
    else if (ReadNumber(DeadbandEdit->text(), deadband))
        r.Deadband = deadband;
    else if (problem.isEmpty())
        problem = tr("The deadband is not a number: %1").arg(DeadbandEdit->text().trimmed());
    bool ok = true;
    const QString delay = DelayEdit->text().trimmed();
    // An empty delay means 0.
    const qlonglong ms = delay.isEmpty() ? 0 : delay.toLongLong(&ok);
    if (!ok && problem.isEmpty())
        problem = tr("The delay is not a whole number of milliseconds: %1").arg(delay);
    else if (ms > 24LL * 3600 * 1000 && problem.isEmpty())
        problem = tr("The delay can be a day at most.");
    // Clamped into the qint32 range so the conversion cannot wrap; a value that large has already
    // set the problem.
    r.DelayMs = qint32(qBound(qlonglong(INT_MIN), ms, qlonglong(INT_MAX)));
    r.Stale = StaleChk->isChecked();
    r.Sound = SoundChk->isChecked();
    r.Enabled = EnabledChk->isChecked();
    // ValidateAlarmRule runs only when every field parsed. The range comes from the first meter
    // matching all three fields, and stays empty when none matches.
    if (problem.isEmpty()) {
        // The meter's own range, where the radio gave it, tells whether the alarm can clear.
        std::optional<MeterRange> range;
        for (int m = 1; m < meters_.count() && !range; ++m)
            if (meters_[m].Source == r.Source && meters_[m].Name == r.Name &&
                meters_[m].Number == r.Number)
                range = MeterRange{double(meters_[m].Low), double(meters_[m].High)};
        problem = ValidateAlarmRule(r, range);
    }
    // The rule is returned even when refused; why is left empty when the rule is acceptable.
    if (why) *why = problem;
    return r;
}

void TAlarmRuleDlg::accept() {
    QString why;
    // Only the reason matters here; the accepted rule is read again by whoever handles accepted.
    Rule(&why);
    if (why.isEmpty()) {
        ErrorLbl->hide();
        QDialog::accept();
        return;
    }
    // Refused, with the reason where the fields are, and read out.
    ErrorLbl->setText(why);
    ErrorLbl->show();
    // The alert event makes screen readers announce the refusal at once.
    QAccessibleEvent alert(ErrorLbl, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// --- The list ---

TAlarmsDlg::TAlarmsDlg(const MeterTable &meters, std::function<QList<AlarmRule>()> rules,
                       std::function<bool(const QList<AlarmRule> &)> commit, QWidget *parent)
    : QDialog(parent), meters_(meters), rules_(std::move(rules)), commit_(std::move(commit)) {
    setObjectName(QStringLiteral("AlarmsDlg"));
    setWindowTitle(VersionedTitle(tr("Alarms")));

    RuleList = new QTreeWidget(this);
    RuleList->setObjectName(QStringLiteral("RuleList"));
    RuleList->setRootIsDecorated(false);
    RuleList->setAllColumnsShowFocus(true);
    RuleList->setHeaderLabels(
        {tr("Meter"), tr("Watches"), tr("Deadband"), tr("Delay (ms)"), tr("Sound"), tr("Enabled")});
    RuleList->setAccessibleName(tr("Alarm rules"));
    auto *caption = new QLabel(tr("Alarm &rules:"), this);
    caption->setBuddy(RuleList);

    AddBtn = new QPushButton(tr("&Add..."), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    EditBtn = new QPushButton(tr("&Edit..."), this);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    RemoveBtn = new QPushButton(tr("Re&move"), this);
    RemoveBtn->setObjectName(QStringLiteral("RemoveBtn"));
    CloseBtn = new QPushButton(tr("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // Enter closes the list unless the focus widget takes it.
    CloseBtn->setDefault(true);
    ProblemLbl = new QLabel(this);
    ProblemLbl->setObjectName(QStringLiteral("ProblemLbl"));
    ProblemLbl->setWordWrap(true);
    ProblemLbl->hide();

    auto *side = new QVBoxLayout;
    side->addWidget(AddBtn);
    side->addWidget(EditBtn);
    side->addWidget(RemoveBtn);
    side->addStretch(1);
    side->addWidget(CloseBtn);
    auto *body = new QHBoxLayout;
    body->addWidget(RuleList, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(body, 1);
    layout->addWidget(ProblemLbl);
    resize(620, 280);

    connect(AddBtn, &QPushButton::clicked, this, [this] { AddRule(); });
    connect(EditBtn, &QPushButton::clicked, this,
            [this] { EditRule(RuleList->indexOfTopLevelItem(RuleList->currentItem())); });
    connect(RemoveBtn, &QPushButton::clicked, this,
            [this] { RemoveRule(RuleList->indexOfTopLevelItem(RuleList->currentItem())); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    // Refused rows sit past the rules, so EditRule ignores their indices.
    connect(RuleList, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { EditRule(RuleList->indexOfTopLevelItem(item)); });
    connect(RuleList, &QTreeWidget::currentItemChanged, this, &TAlarmsDlg::SyncButtons);
    Fill();
}

void TAlarmsDlg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Refilled on each showing, since the rules may have changed while the dialog was hidden.
    Fill();
}

void TAlarmsDlg::ShowRules() {
    // Only a hidden dialog is centred; one already open stays where it is.
    if (!isVisible() && parentWidget()) CentreOver(this, parentWidget());
    show();
    raise();
    activateWindow();
    RuleList->setFocus(Qt::OtherFocusReason);
}

void TAlarmsDlg::SetRefused(std::function<QList<RefusedAlarmRule>()> refused) {
    refused_ = std::move(refused);
    Fill();
}

void TAlarmsDlg::Fill() {
    // The current index is kept across the rebuild and clamped to the new count: with row 4
    // current and a rule removed, leaving 4 rows, row 3 becomes current.
    const int current = RuleList->indexOfTopLevelItem(RuleList->currentItem());
    RuleList->clear();
    const QList<AlarmRule> rules = rules_();
    for (const AlarmRule &r : rules) {
        auto *item = new QTreeWidgetItem(RuleList);
        item->setText(0, r.MeterText());
        item->setText(1, AlarmLimitsText(r));
        item->setText(2, NumberText(r.Deadband));
        item->setText(3, QString::number(r.DelayMs));
        item->setText(4, r.Sound ? tr("Yes") : tr("No"));
        item->setText(5, r.Enabled ? tr("Yes") : tr("No"));
    }
    // Sections that are not watched stay in the file as they are; listed so none goes unseen,
    // and neither edited nor removed from here.
    if (refused_)
        for (const RefusedAlarmRule &r : refused_()) {
            auto *item = new QTreeWidgetItem(RuleList);
            item->setText(0, QString::fromLatin1(r.Section));
            item->setText(1, tr("Not watched: %1").arg(r.Why));
            item->setToolTip(1, item->text(1));
            // The UserRole flag marks a row as a refused section rather than a rule.
            item->setData(0, Qt::UserRole, true);
        }
    for (int c = 0; c < RuleList->columnCount(); ++c)
        RuleList->resizeColumnToContents(c);
    const int n = RuleList->topLevelItemCount();
    if (n > 0) RuleList->setCurrentItem(RuleList->topLevelItem(qBound(0, current, n - 1)));
    SyncButtons();
}

void TAlarmsDlg::SyncButtons() {
    const int row = RuleList->indexOfTopLevelItem(RuleList->currentItem());
    // Only rows that are rules can be edited or removed.
    const bool chosen = row >= 0 && row < int(rules_().size());
    EditBtn->setEnabled(chosen);
    RemoveBtn->setEnabled(chosen);
    // Add stays off once the list holds MaxAlarmRules rules.
    AddBtn->setEnabled(rules_().size() < MaxAlarmRules);
}

void TAlarmsDlg::OpenEditor(const AlarmRule &rule, std::function<void(const AlarmRule &)> done) {
    // Only one editor exists at a time; a second Add or Edit brings the open one forward instead.
    if (editor_) {
        editor_->raise();
        editor_->activateWindow();
        return;
    }
    editor_ =
        new TAlarmRuleDlg(meters_, isVisible() ? static_cast<QWidget *>(this) : parentWidget());
    TAlarmRuleDlg *ed = editor_;
    ed->SetRule(rule);
    // Closed is gone at once for the next Add or Edit; the widget itself goes when control
    // returns to the loop, so the rule can still be read from it whichever signal comes first.
    connect(ed, &QDialog::accepted, this, [ed, done = std::move(done)] { done(ed->Rule()); });
    connect(ed, &QDialog::finished, this, [this, ed] {
        if (editor_ == ed) editor_ = nullptr;
        ed->deleteLater();
    });
    // Clears editor_ as well if the editor is destroyed without finishing.
    connect(ed, &QObject::destroyed, this, [this, ed] {
        if (editor_ == ed) editor_ = nullptr;
    });
    // Modal to its window without a loop of its own: readings and alarms go on meanwhile.
    editor_->open();
    // The keyboard starts on the source, the first field.
    editor_->SourceCombo->setFocus(Qt::OtherFocusReason);
}

void TAlarmsDlg::AddRule(const AlarmRule &prefill) {
    if (rules_().size() >= MaxAlarmRules) return;
    OpenEditor(prefill, [this](const AlarmRule &r) {
        QList<AlarmRule> rules = rules_();
        // Checked again because the editor does not block: rules may have been added while it was
        // open.
        if (rules.size() >= MaxAlarmRules) return;
        AlarmRule added = r;
        added.Id = 0;  // a new rule takes the next free number
        rules.append(added);
        Commit(rules);
        // After Commit's Fill, the last row, the new rule, becomes current.
        RuleList->setCurrentItem(RuleList->topLevelItem(int(rules_().size()) - 1));
    });
}

void TAlarmsDlg::EditRule(int i) {
    const QList<AlarmRule> rules = rules_();
    if (i < 0 || i >= rules.size()) return;
    OpenEditor(rules[i], [this, i](const AlarmRule &r) {
        QList<AlarmRule> now = rules_();
        // The list may have shrunk while the editor was open; an index past its end drops the
        // edit.
        if (i >= now.size()) return;
        const int id = now[i].Id;  // the same rule, changed: its number stays
        now[i] = r;
        now[i].Id = id;
        Commit(now);
    });
}

void TAlarmsDlg::RemoveRule(int i) {
    QList<AlarmRule> rules = rules_();
    if (i < 0 || i >= rules.size()) return;
    // Removed without asking; the remaining rules are committed as they are.
    rules.removeAt(i);
    Commit(rules);
}

void TAlarmsDlg::RuleForMeter(const AlarmRule &meter) {
    const QList<AlarmRule> rules = rules_();
    // The first rule watching the same meter is edited; with none, a new rule is added, prefilled
    // with that meter.
    for (int i = 0; i < rules.size(); ++i)
        if (rules[i].SameMeter(meter)) {
            EditRule(i);
            return;
        }
    AddRule(meter);
}

void TAlarmsDlg::Commit(const QList<AlarmRule> &rules) {
    // commit_ reports whether the settings file was written; a failure keeps the rules but shows
    // ProblemLbl.
    const bool saved = commit_(rules);
    ProblemLbl->setText(saved ? QString()
                              : tr("The rules hold until the program ends, but the settings "
                                   "file could not be written."));
    ProblemLbl->setVisible(!saved);
    // The list is rebuilt from rules_ after the commit, not from the list just passed in.
    Fill();
}
