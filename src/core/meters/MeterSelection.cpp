#include "meters/MeterSelection.h"

#include <QChar>
#include <algorithm>
#include <array>

namespace {
// Case folding of every Latin-1 character, as QString's case-insensitive comparison folds it
// (µ folds outside Latin-1, so the table holds UTF-16 code units).
const std::array<char16_t, 256> &LatinFold() {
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
        const int d = int(fold[static_cast<uchar>(a[i])]) - int(fold[static_cast<uchar>(b[i])]);
        if (d != 0) return d;
    }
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
    return i < count() && CompareText(items_[i], text) == 0 ? i : -1;
}

int PickList::add(const QByteArray &text) {
    // After every equal item, so equal items keep the order they were added in.
    int lo = 0, hi = count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareText(items_[mid], text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    items_.insert(lo, text);
    if (chosen_ >= lo) ++chosen_;  // the choice stays on its item
    return lo;
}

void PickList::assign(QByteArrayList items, bool unique) {
    std::stable_sort(items.begin(), items.end(), [](const QByteArray &a, const QByteArray &b) {
        return CompareText(a, b) < 0;
    });
    if (unique)
        items.erase(std::unique(items.begin(), items.end(),
                                [](const QByteArray &a, const QByteArray &b) {
                                    return CompareText(a, b) == 0;
                                }),
                    items.end());
    items_ = std::move(items);
    chosen_ = -1;
}

void PickList::choose(int index) {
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
    std::vector<QByteArrayView> seen;
    for (int i = 1; i < table_.count(); ++i) {
        const TMeterRec &e = table_[i];
        if (e.Name.isEmpty() || e.Source.isEmpty()) continue;
        const QByteArrayView s = e.Source.view();
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
        seen.push_back(s);
        sources.append(s.toByteArray());
    }
    Sources.assign(std::move(sources), true);
}

void MeterSelection::FillNameCombo() {
    Numbers.clear();
    QByteArrayList names;
    const QByteArrayView source = Sources.chosenView();
    for (int i = 1; i < table_.count(); ++i) {
        const TMeterRec &e = table_[i];
        if (e.Source == source && !e.Name.isEmpty()) names.append(e.Name.bytes());
    }
    Names.assign(std::move(names), true);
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
    Numbers.assign(std::move(numbers), false);
}

void MeterSelection::SourceComboChange() {
    FillNameCombo();
    Names.choose(Names.count() > 0 ? 0 : -1);
    NameComboChange();
}

void MeterSelection::NameComboChange() {
    FillNumberCombo();
    Numbers.choose(Numbers.count() > 0 ? 0 : -1);
    NumberComboChange();
}

void MeterSelection::NumberComboChange() {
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
    if (Sources.chosen() >= 0 && Names.chosen() >= 0 && Numbers.chosen() >= 0 &&
        FindMeter(Sources.chosenView(), Names.chosenView(), Numbers.chosenView()) > 0)
        SelectMeter(index);
}

void MeterSelection::SelectMeter(int index) {
    if (index == CurrentMeter) return;
    CurrentMeter = index;
    if (OnMeterSelected) OnMeterSelected();
}
