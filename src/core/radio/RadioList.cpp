/*
 * Keeps the radio table and a list of display texts in step, row for row, and presents both as a
 * Qt list model. Add appends one row per distinct text, up to MaxRadios. ReplaceWith and Clear
 * reset the whole model. SetConnectedRow moves the connected mark and signals only the rows it
 * touches. data builds every role from the record and the stored text, so texts_ and RadioCount
 * must always change together.
 */
#include "radio/RadioList.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRadioList, "dorv.radio.list")

RadioList::RadioList(QObject *parent) : QAbstractListModel(parent) {}

int RadioList::RowOfText(const QByteArray &displayText) const {
    for (int row = 0; row < texts_.size(); ++row)
        if (SameDisplayText(texts_[row], displayText)) return row;
    return -1;
}

int RadioList::Add(const DiscoveryValues &values) {
    const QByteArray text = DisplayText(values);
    // A repeated text returns -1 before the capacity check, so only genuinely new radios are
    // logged as not listed.
    if (RowOfText(text) >= 0) return -1;
    if (table_.RadioCount >= MaxRadios) {
        qCInfo(lcRadioList) << "radio list full;" << text << "not listed";
        return -1;
    }
    // Rows are always appended at RadioCount. The record, the count and the text all change
    // between begin and end, so views never see a half-built row.
    const int row = table_.RadioCount;
    beginInsertRows({}, row, row);
    table_.radios.resize(row + 1);
    table_.radios[row] = ToRadioRec(values);
    table_.RadioCount = row + 1;
    texts_.append(text);
    endInsertRows();
    return row;
}

void RadioList::ReplaceWith(const DiscoveryValues &values) {
    beginResetModel();
    table_.radios.resize(1);
    table_.radios[0] = ToRadioRec(values);
    table_.RadioCount = 1;
    texts_ = {DisplayText(values)};
    connected_ = -1;
    endResetModel();
}

void RadioList::Clear() {
    // An already empty list skips the reset, so views are not redrawn for nothing.
    if (table_.RadioCount == 0 && table_.radios.isEmpty()) return;
    beginResetModel();
    table_ = {};
    texts_.clear();
    connected_ = -1;
    endResetModel();
}

int RadioList::RowOfSerial(const QByteArray &serial) const {
    if (serial.isEmpty()) return -1;
    for (int row = 0; row < table_.RadioCount; ++row)
        if (table_.radios[row].serial == serial) return row;
    return -1;
}

void RadioList::SetConnectedRow(int row) {
    // An unlisted row means no mark, and re-marking the same row sends no signal.
    if (!IsListed(row)) row = -1;
    if (row == connected_) return;
    const int old = connected_;
    connected_ = row;
    // Both the row losing the mark and the row gaining it are repainted; -1 is skipped by
    // IsListed.
    for (int r : {old, row})
        if (IsListed(r)) emit dataChanged(index(r), index(r));
}

int RadioList::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : table_.RadioCount;
}

QVariant RadioList::data(const QModelIndex &index, int role) const {
    const int row = index.row();
    if (!index.isValid() || !IsListed(row)) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            // The radio's own words, one byte a character.
            const QString text = QString::fromLatin1(texts_.value(row));
            return row == connected_ ? tr("%1  (connected)").arg(text) : text;
        }
        case ConnectedRole:
            return row == connected_;
        case SerialRole:
            return table_.radios[row].serial.bytes();
        case ListedTextRole:
            return texts_.value(row);
        case ShownTextRole: {
            const QByteArray nickname = table_.radios[row].nickname.bytes();
            QByteArray rest = texts_.value(row);
            // The display text ends with the nickname (see DisplayText): said once, first.
            if (!nickname.isEmpty() && rest.endsWith("  " + nickname))
                rest.chop(nickname.size() + 2);
            QStringList parts;
            if (!nickname.isEmpty()) parts << QString::fromLatin1(nickname);
            if (row == connected_) parts << tr("(connected)");
            parts << QString::fromLatin1(rest.trimmed());
            return parts.join(QStringLiteral("  "));
        }
        default:
            return {};
    }
}

QHash<int, QByteArray> RadioList::roleNames() const {
    // The base names are kept, so the display role stays reachable under its usual name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ConnectedRole, "connected");
    names.insert(SerialRole, "serial");
    names.insert(ListedTextRole, "listedText");
    return names;
}
