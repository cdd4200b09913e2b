/*
 * Keeps three case-insensitively sorted pick lists, of sources, names under the chosen source, and
 * numbers under both, filled from the meter table and chained so each change refills the next
 * list, picks its first item and passes on, ending in SelectMeter. PickList searches by binary
 * search over a case-folded Latin-1 order, and its chosen index follows its item across inserts.
 * The names of one source are cached between fills; TakeBatch patches that cache when a batch only
 * adds names, and any removal, rename or case-only clash drops it so FillNameCombo rebuilds. Table
 * entry 0 is never listed.
 */
#include "meters/MeterSelection.h"

#include <QChar>
#include <algorithm>
#include <array>

namespace {
// Case folding of every Latin-1 character, as QString's case-insensitive comparison folds it
// (µ folds outside Latin-1, so the table holds UTF-16 code units).
const std::array<char16_t, 256> &LatinFold() {
    // Built on the first call and kept; the function-local static is initialised once.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<size_t>(c)] = QChar(char16_t(c)).toCaseFolded().unicode();
        return t;
    }();
    return table;
}
}  // namespace

int PickList::CompareText(QByteArrayView a, QByteArrayView b) {
    const auto &fold = LatinFold();
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Bytes index as unsigned, so bytes from 128 up reach entries 128 to 255. For example, 'a'
        // and 'A' fold to the same unit, giving d = 0.
        const int d = int(fold[static_cast<uchar>(a[i])]) - int(fold[static_cast<uchar>(b[i])]);
        if (d != 0) return d;
    }
    // A common prefix puts the shorter first: "AB" against "abc" gives -1.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void PickList::clear() {
    items_.clear();
    chosen_ = -1;
}

int PickList::lowerBound(QByteArrayView text) const {
    int lo = 0, hi = count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // For example, with items [a, B, c] and text "b", mid 1 gives "B", equal, so hi = 1; then
        // "a" is less, so lo = 1, the first of the equal items.
        if (CompareText(items_[mid], text) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool PickList::contains(QByteArrayView text) const {
    return indexOf(text) >= 0;
}

int PickList::indexOf(QByteArrayView text) const {
    const int i = lowerBound(text);
    // Because lowerBound stops at the first equal item, this finds the first spelling among items
    // equal but for letter case.
    return i < count() && CompareText(items_[i], text) == 0 ? i : -1;
}

int PickList::add(const QByteArray &text) {
    // After every equal item, so equal items keep the order they were added in.
    int lo = 0, hi = count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // With <= this finds the upper bound: adding "b" to [a, B] passes both and inserts at 2.
        if (CompareText(items_[mid], text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    items_.insert(lo, text);
    // With the choice at 1 and an insert at 1, the chosen item moves to 2.
    if (chosen_ >= lo) ++chosen_;  // the choice stays on its item
    return lo;
}

void PickList::assign(QByteArrayList items, bool unique) {
    std::stable_sort(items.begin(), items.end(), [](const QByteArray &a, const QByteArray &b) {
        return CompareText(a, b) < 0;
    });
    // After the stable sort, items equal but for case are adjacent in the order given, and
    // std::unique keeps the first of each run.
    if (unique)
        items.erase(std::unique(items.begin(), items.end(),
                                [](const QByteArray &a, const QByteArray &b) {
                                    return CompareText(a, b) == 0;
                                }),
                    items.end());
    items_ = std::move(items);
    chosen_ = -1;
}

void PickList::assignSorted(const QByteArrayList &items) {
    // Nothing is checked, so an order other than CompareText's leaves lowerBound's binary search
    // missing items.
    items_ = items;
    chosen_ = -1;
}

void PickList::choose(int index) {
    // An index out of range clears the choice instead of failing.
    chosen_ = index >= 0 && index < count() ? index : -1;
}

QByteArray PickList::chosenText() const {
    return chosen_ >= 0 ? items_[chosen_] : QByteArray();
}

QByteArrayView PickList::chosenView() const {
    return chosen_ >= 0 ? QByteArrayView(items_[chosen_]) : QByteArrayView();
}

int MeterSelection::FindMeter(QByteArrayView source, QByteArrayView name,
                              QByteArrayView number) const {
    // The comparison here is exact and case-sensitive, unlike the lists' order.
    for (int i = 1; i < table_.count(); ++i) {
        const TMeterRec &e = table_[i];
        if (e.Name == name && e.Number == number && e.Source == source) return i;
    }
    return 0;
}

// The lists are gathered whole and sorted once: a radio with thousands of meters costs a sort,
// not a sorted insert per meter.
void MeterSelection::FillSourceCombo() {
    Names.clear();
    Numbers.clear();
    // A radio has a handful of sources however many meters: each new one is looked for among
    // those found, without a copy of every meter's.
    QByteArrayList sources;
    // Sources are compared exactly, so "A" and "a" are both collected, and assign with unique then
    // keeps the one met first.
    std::vector<QByteArrayView> seen;
    for (int i = 1; i < table_.count(); ++i) {
        const TMeterRec &e = table_[i];
        if (e.Name.isEmpty() || e.Source.isEmpty()) continue;
        const QByteArrayView s = e.Source.view();
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
        seen.push_back(s);
        sources.append(s.toByteArray());
    }
    // The Sources choice is cleared by assign.
    Sources.assign(std::move(sources), true);
}

void MeterSelection::FillNameCombo() {
    Numbers.clear();
    const QByteArrayView source = Sources.chosenView();
    // On a cache hit, assignSorted clears the Names choice just as a rebuild would.
    if (names_.valid && names_.source == source) {
        Names.assignSorted(names_.sorted);
        return;
    }
    QByteArrayList names;
    names_.byMeter.clear();
    for (int i = 1; i < table_.count(); ++i) {
        const TMeterRec &e = table_[i];
        if (e.Source != source || e.Name.isEmpty()) continue;
        names.append(e.Name.bytes());
        // Each meter's name is recorded as stored, so TakeBatch can tell a rename from an
        // unchanged name.
        names_.byMeter.insert(i, names.last());
    }
    Names.assign(std::move(names), true);
    names_.source = source.toByteArray();
    names_.sorted = Names.items();
    // Without a chosen source the view is empty, so the list is not kept for reuse.
    names_.valid = Sources.chosen() >= 0;
}

void MeterSelection::TakeBatch(const std::vector<int> &changed) {
    if (!names_.valid) return;
    if (changed.empty()) {
        names_.valid = false;  // changed anywhere: built afresh when next wanted
        return;
    }
    QByteArrayList added;
    for (const int m : changed) {
        const auto was = names_.byMeter.constFind(m);
        const bool had = was != names_.byMeter.constEnd();
        const bool has =
            table_.contains(m) && table_[m].Source == names_.source && !table_[m].Name.isEmpty();
        if (had && has && table_[m].Name == *was) continue;
        if (had || !has) {
            // A name gone or renamed: whether another meter still has it takes the whole table.
            if (had) {
                names_.valid = false;
                return;
            }
            // Here the meter has no name under the source, before or now, so it has no effect.
            continue;
        }
        const QByteArray name = table_[m].Name.bytes();
        names_.byMeter.insert(m, name);
        added.append(name);
    }
    if (added.isEmpty()) return;
    // The new names sorted, then merged: those already listed (any letter case) add nothing,
    // unless only their letter case differs, which decides which one the list shows.
    std::stable_sort(added.begin(), added.end(), [](const QByteArray &a, const QByteArray &b) {
        return PickList::CompareText(a, b) < 0;
    });
    QByteArrayList merged;
    merged.reserve(names_.sorted.size() + added.size());
    qsizetype i = 0, k = 0;
    // For example, sorted [Alpha, Gamma] and added [beta, gamma] give Alpha, then beta. Then Gamma
    // against gamma is equal but spelled differently, so the cache is dropped.
    while (i < names_.sorted.size() || k < added.size()) {
        if (k >= added.size()) {
            merged.append(names_.sorted[i++]);
            continue;
        }
        const int c =
            i < names_.sorted.size() ? PickList::CompareText(names_.sorted[i], added[k]) : 1;
        if (c < 0) {
            merged.append(names_.sorted[i++]);
        } else if (c == 0) {
            if (names_.sorted[i] != added[k]) {
                names_.valid = false;
                return;
            }
            ++k;
        } else {
            // The last name merged can only match here if it came from this batch, so this drops a
            // second copy of a new name.
            if (!merged.isEmpty() && PickList::CompareText(merged.last(), added[k]) == 0) {
                if (merged.last() != added[k]) {
                    names_.valid = false;
                    return;
                }
                ++k;
                continue;
            }
            merged.append(added[k++]);
        }
    }
    // Names itself stays as it is; the patched list is used at the next FillNameCombo for this
    // source.
    names_.sorted = std::move(merged);
}

void MeterSelection::FillNumberCombo() {
    Numbers.clear();
    if (Names.chosen() < 0) return;
    QByteArrayList numbers;
    const QByteArrayView source = Sources.chosenView();
    const QByteArrayView name = Names.chosenView();
    for (int i = 1; i < table_.count(); ++i) {
        const TMeterRec &e = table_[i];
        if (e.Name == name && e.Source == source && !e.Number.isEmpty())
            numbers.append(e.Number.bytes());
    }
    // Numbers are not made unique, so two meters with the same number both show.
    Numbers.assign(std::move(numbers), false);
}

void MeterSelection::SourceComboChange() {
    FillNameCombo();
    // The first item is chosen, or nothing is chosen if the list is empty, and the cascade
    // continues.
    Names.choose(Names.count() > 0 ? 0 : -1);
    NameComboChange();
}

void MeterSelection::NameComboChange() {
    FillNumberCombo();
    Numbers.choose(Numbers.count() > 0 ? 0 : -1);
    NumberComboChange();
}

void MeterSelection::NumberComboChange() {
    // A missing choice passes an empty view, and FindMeter returns 0 when nothing matches, so
    // CurrentMeter can become 0.
    SelectMeter(FindMeter(Sources.chosenView(), Names.chosenView(), Numbers.chosenView()));
}

void MeterSelection::ShowMeterInCombos(int index) {
    if (index < 0 || index > table_.lastIndex()) return;
    const TMeterRec &e = table_[index];
    FillSourceCombo();
    Sources.choose(Sources.indexOf(e.Source.view()));
    FillNameCombo();
    Names.choose(Names.indexOf(e.Name.view()));
    FillNumberCombo();
    Numbers.choose(Numbers.indexOf(e.Number.view()));
    // The lists match ignoring letter case and may choose another spelling, so the exact FindMeter
    // check decides whether the entry is shown completely.
    if (Sources.chosen() >= 0 && Names.chosen() >= 0 && Numbers.chosen() >= 0 &&
        FindMeter(Sources.chosenView(), Names.chosenView(), Numbers.chosenView()) > 0)
        SelectMeter(index);
}

void MeterSelection::SelectMeter(int index) {
    // The callback runs only on a real change.
    if (index == CurrentMeter) return;
    CurrentMeter = index;
    if (OnMeterSelected) OnMeterSelected();
}
