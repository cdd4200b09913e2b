// The choice of the meter on show: the Source, Name and Number lists and their cascade, kept
// apart from the widgets that mirror them.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QHash>
#include <functional>
#include <vector>

#include "meters/MeterTable.h"

// A pick-only list kept sorted as text with letter case ignored; presence check ignores case.
class PickList {
public:
    void clear();
    bool contains(QByteArrayView text) const;  // case-insensitive
    int add(const QByteArray &text);           // sorted insert, returns index; no presence check
    // Takes these items, sorted (equal ones in the order given); unique: only the first of the
    // items equal but for letter case. No choice afterwards. O(n log n) for a whole list.
    void assign(QByteArrayList items, bool unique);
    // Takes items already sorted and unique.
    void assignSorted(const QByteArrayList &items);
    int indexOf(QByteArrayView text) const;  // case-insensitive, -1 if absent
    void choose(int index);                  // -1 = no choice
    int chosen() const { return chosen_; }
    QByteArray chosenText() const;  // empty when none chosen
    QByteArrayView chosenView() const;
    const QByteArrayList &items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    // The list's order: Latin-1 text compared as QString::compare with case ignored.
    static int CompareText(QByteArrayView a, QByteArrayView b);

private:
    // First index whose item does not sort before text.
    int lowerBound(QByteArrayView text) const;

    QByteArrayList items_;
    int chosen_ = -1;
};

class MeterSelection {
public:
    explicit MeterSelection(const MeterTable &table) : table_(table) {}

    PickList Sources, Names, Numbers;
    int CurrentMeter = -1;
    // Runs after CurrentMeter changed through SelectMeter (TMain::ApplyMeterSelection).
    std::function<void()> OnMeterSelected;

    // First entry from 1 up whose source, name and number equal the texts exactly; 0 if none.
    int FindMeter(QByteArrayView source, QByteArrayView name, QByteArrayView number) const;
    void FillSourceCombo();
    void FillNameCombo();
    void FillNumberCombo();
    void SourceComboChange();  // the user chose an item (already chosen in Sources)
    void NameComboChange();
    void NumberComboChange();
    // Shows the entry in the three lists and makes it current when they show it completely.
    void ShowMeterInCombos(int index);
    void SelectMeter(int index);
    // The table changed at these meters (none: anywhere): the names of the source on show are
    // brought up to date from them alone where they only add names, so a radio describing
    // thousands of meters under one source costs a merge per batch, not a sort of them all.
    void TakeBatch(const std::vector<int> &changed);

private:
    // The names under one source, kept between batches.
    struct NameCache {
        bool valid = false;
        QByteArray source;
        QHash<int, QByteArray> byMeter;  // meter -> its name, for the meters of that source
        QByteArrayList sorted;           // the Name list's items
    };

    const MeterTable &table_;
    NameCache names_;
};
