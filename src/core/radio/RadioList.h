// The radios heard, as a list model that the radio list dialog shows: one row per distinct radio
// (by its display text, letter case ignored), in the order heard, each row the radio table's
// record at the same index; the radio the session is connected to is marked.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayList>

#include "meters/RadioTable.h"
#include "radio/Discovery.h"

class RadioList : public QAbstractListModel {
    Q_OBJECT

public:
    // Distinct radios listed at most; more are ignored, so a flood cannot grow the list forever.
    static constexpr int MaxRadios = 256;

    enum Role {
        ConnectedRole = Qt::UserRole + 1,  // bool: the radio the session is connected to
        SerialRole,                        // QByteArray
        ListedTextRole,                    // QByteArray: the display text it was listed by
        // QString: the entry as the list shows it at any width: the nickname and the
        // "(connected)" mark first, then the display text without the nickname.
        ShownTextRole,
    };

    explicit RadioList(QObject *parent = nullptr);

    // The records, for the snapshot: entry i is row i.
    const RadioTable &Table() const { return table_; }
    int count() const { return table_.RadioCount; }
    const TRadioRec &Radio(int row) const { return table_.radios[row]; }
    bool IsListed(int row) const { return row >= 0 && row < table_.RadioCount; }
    QByteArray ListedText(int row) const { return texts_.value(row); }

    // Appends a radio unless one with the same display text is listed or the list is full;
    // returns its row, or -1 when nothing was added.
    int Add(const DiscoveryValues &values);
    // The radio alone (connected as the first heard): the table holds exactly this record.
    void ReplaceWith(const DiscoveryValues &values);
    void Clear();
    // The first row of the radio with this serial number; -1 when none (or serial is empty).
    int RowOfSerial(const QByteArray &serial) const;
    // The row listed with this display text (letter case ignored); -1 when none.
    int RowOfText(const QByteArray &displayText) const;
    // Marks the connected radio's row; -1 marks none.
    void SetConnectedRow(int row);
    int ConnectedRow() const { return connected_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    RadioTable table_;
    QByteArrayList texts_;  // the display text of each row, as heard (not cut)
    int connected_ = -1;
};
