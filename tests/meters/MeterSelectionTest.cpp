#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <QRandomGenerator>
#include <QString>

#include "meters/MeterSelection.h"

namespace {
// A table with meters given as (index, source, name, number); other entries stay all-zero.
struct Fixture {
    MeterTable table;
    MeterSelection sel{table};
    int selections = 0;

    Fixture() {
        sel.OnMeterSelected = [this] { ++selections; };
    }
    void meter(int index, const char *source, const char *name, const char *number) {
        table.GrowForStatus(index);
        table[index].Source = QByteArrayView(source);
        table[index].Name = QByteArrayView(name);
        table[index].Number = QByteArrayView(number);
    }
    void pickSource(const char *text) {
        sel.FillSourceCombo();
        sel.Sources.choose(sel.Sources.indexOf(text));
        sel.SourceComboChange();
    }
};

int Sign(int v) {
    return (v > 0) - (v < 0);
}
}  // namespace

TEST(PickList, SortedIgnoringCaseWithStableDuplicates) {
    PickList l;
    EXPECT_EQ(l.add("2"), 0);
    EXPECT_EQ(l.add("10"), 0);
    EXPECT_EQ(l.add("b"), 2);
    EXPECT_EQ(l.add("A"), 2);
    l.choose(2);               // "A"
    EXPECT_EQ(l.add("a"), 3);  // after the equal "A"
    EXPECT_EQ(l.add("1"), 0);
    EXPECT_EQ(l.items(), (QByteArrayList{"1", "10", "2", "A", "a", "b"}));
    EXPECT_EQ(l.chosen(), 3);  // the choice stayed on "A"
    EXPECT_EQ(l.chosenText(), "A");
    EXPECT_TRUE(l.contains("B"));
    EXPECT_EQ(l.indexOf("a"), 3);
    EXPECT_EQ(l.indexOf("c"), -1);
    EXPECT_FALSE(l.contains(""));
    l.choose(6);
    EXPECT_EQ(l.chosen(), -1);
    EXPECT_TRUE(l.chosenText().isEmpty());
    l.choose(0);
    l.clear();
    EXPECT_EQ(l.chosen(), -1);
    EXPECT_TRUE(l.items().isEmpty());
}

TEST(PickList, OrderMatchesQStringCaseInsensitiveCompare) {
    // Every pair of single Latin-1 characters, then random texts with high bytes.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const char ca = char(a), cb = char(b);
            const int expected = QString::compare(QString(QLatin1Char(ca)),
                                                  QString(QLatin1Char(cb)), Qt::CaseInsensitive);
            ASSERT_EQ(Sign(PickList::CompareText(QByteArrayView(&ca, 1), QByteArrayView(&cb, 1))),
                      Sign(expected))
                << a << " " << b;
        }
    }
    QRandomGenerator rng(7);
    const char alphabet[] = {'a', 'A', 'z', '0', '-', ' ', '\xe9', '\xc9', '\xb5', '\xff', '\xdf'};
    for (int i = 0; i < 20000; ++i) {
        QByteArray x, y;
        for (int k = int(rng.bounded(4)); k > 0; --k)
            x.append(alphabet[rng.bounded(int(sizeof alphabet))]);
        for (int k = int(rng.bounded(4)); k > 0; --k)
            y.append(alphabet[rng.bounded(int(sizeof alphabet))]);
        ASSERT_EQ(Sign(PickList::CompareText(x, y)),
                  Sign(QString::compare(QString::fromLatin1(x), QString::fromLatin1(y),
                                        Qt::CaseInsensitive)))
            << x.toHex().constData() << " " << y.toHex().constData();
    }
}

TEST(MeterSelection, FindMeterIsExactAndSkipsEntryZero) {
    Fixture f;
    f.meter(0, "TX", "FWD", "1");
    EXPECT_EQ(f.sel.FindMeter("TX", "FWD", "1"), 0);
    f.meter(2, "TX", "FWD", "1");
    f.meter(3, "TX", "FWD", "1");
    EXPECT_EQ(f.sel.FindMeter("TX", "FWD", "1"), 2);
    EXPECT_EQ(f.sel.FindMeter("tx", "FWD", "1"), 0);
    EXPECT_EQ(f.sel.FindMeter("TX", "FWD", "1 "), 0);
    EXPECT_EQ(f.sel.FindMeter("", "", ""), 1);  // entry 1 is all-zero
}

TEST(MeterSelection, ListsFollowTheChosenItems) {
    Fixture f;
    f.meter(1, "TX", "FWD", "2");
    f.meter(2, "tx", "LOW", "1");
    f.meter(3, "", "NOSRC", "1");
    f.meter(4, "RX", "", "1");
    f.meter(5, "TX", "FWD", "10");
    f.meter(6, "TX", "ALC", "");
    f.meter(7, "TX", "fwd", "3");
    f.meter(8, "RX", "S", "1");
    f.sel.FillSourceCombo();
    // The case-blind presence check keeps the first of TX and tx; no empty source or name.
    EXPECT_EQ(f.sel.Sources.items(), (QByteArrayList{"RX", "TX"}));
    EXPECT_EQ(f.sel.Sources.chosen(), -1);

    f.sel.FillNameCombo();  // no source chosen: names of meters without a source
    EXPECT_EQ(f.sel.Names.items(), QByteArrayList{"NOSRC"});
    f.sel.FillNumberCombo();
    EXPECT_TRUE(f.sel.Numbers.items().isEmpty());

    f.pickSource("TX");
    // Only the exact text TX; "fwd" is the same name to the list and is not added.
    EXPECT_EQ(f.sel.Names.items(), (QByteArrayList{"ALC", "FWD"}));
    // The first name, ALC, has no number: the meter found by its empty number is current.
    EXPECT_EQ(f.sel.CurrentMeter, 6);
    EXPECT_EQ(f.selections, 1);

    f.sel.Names.choose(1);
    f.sel.NameComboChange();
    EXPECT_EQ(f.sel.Numbers.items(), (QByteArrayList{"10", "2"}));
    EXPECT_EQ(f.sel.Numbers.chosenText(), "10");
    EXPECT_EQ(f.sel.CurrentMeter, 5);

    f.sel.Numbers.choose(1);
    f.sel.NumberComboChange();
    EXPECT_EQ(f.sel.CurrentMeter, 1);
    EXPECT_EQ(f.selections, 3);
    // Choosing the current meter again changes nothing.
    f.sel.NumberComboChange();
    EXPECT_EQ(f.selections, 3);

    // Refilling the source list empties and unchooses the others.
    f.sel.FillSourceCombo();
    EXPECT_TRUE(f.sel.Names.items().isEmpty() && f.sel.Numbers.items().isEmpty());
    EXPECT_EQ(f.sel.Names.chosen(), -1);
}

TEST(MeterSelection, EqualNumbersAreListedTwiceAndPickTheLowerEntry) {
    Fixture f;
    f.meter(4, "TX", "FWD", "1");
    f.meter(9, "TX", "FWD", "1");
    f.pickSource("TX");
    EXPECT_EQ(f.sel.Numbers.items(), (QByteArrayList{"1", "1"}));
    EXPECT_EQ(f.sel.CurrentMeter, 4);
    f.sel.Numbers.choose(1);
    f.sel.NumberComboChange();
    EXPECT_EQ(f.sel.CurrentMeter, 4);
    // ShowMeterInCombos selects the index it was given.
    f.sel.ShowMeterInCombos(9);
    EXPECT_EQ(f.sel.CurrentMeter, 9);
}

TEST(MeterSelection, RememberedMeterBecomesCurrentOnceDescribed) {
    Fixture f;
    // A status line at a time: the remembered meter TX/FWD/1 appears with the third.
    f.meter(1, "COD", "MIC", "1");
    f.sel.FillSourceCombo();
    f.sel.ShowMeterInCombos(f.sel.FindMeter("TX", "FWD", "1"));
    EXPECT_EQ(f.sel.CurrentMeter, -1);
    EXPECT_EQ(f.sel.Sources.chosen(), -1);
    f.meter(2, "TX", "REF", "2");
    f.sel.FillSourceCombo();
    f.sel.ShowMeterInCombos(f.sel.FindMeter("TX", "FWD", "1"));
    EXPECT_EQ(f.sel.CurrentMeter, -1);
    EXPECT_EQ(f.selections, 0);
    f.meter(3, "TX", "FWD", "1");
    f.sel.FillSourceCombo();
    f.sel.ShowMeterInCombos(f.sel.FindMeter("TX", "FWD", "1"));
    EXPECT_EQ(f.sel.CurrentMeter, 3);
    EXPECT_EQ(f.selections, 1);
    EXPECT_EQ(f.sel.Sources.chosenText(), "TX");
    EXPECT_EQ(f.sel.Names.chosenText(), "FWD");
    EXPECT_EQ(f.sel.Numbers.chosenText(), "1");
    // Re-showing the current meter after another line selects nothing anew.
    f.sel.FillSourceCombo();
    f.sel.ShowMeterInCombos(f.sel.FindMeter("TX", "FWD", "1"));
    EXPECT_EQ(f.selections, 1);

    // The radio removes it: the lists no longer offer it, the current index stays.
    f.table.ClearMeter(3);
    f.sel.FillSourceCombo();
    f.sel.ShowMeterInCombos(f.sel.FindMeter("TX", "FWD", "1"));
    EXPECT_EQ(f.sel.CurrentMeter, 3);
    EXPECT_EQ(f.sel.Sources.chosen(), -1);
    EXPECT_EQ(f.sel.Names.chosen(), -1);

    // Out of the table: nothing at all happens, the lists keep what they hold.
    f.sel.Sources.choose(0);
    f.sel.ShowMeterInCombos(f.table.count());
    f.sel.ShowMeterInCombos(-1);
    EXPECT_EQ(f.sel.Sources.chosen(), 0);
    EXPECT_EQ(f.selections, 1);
}

TEST(MeterSelection, NoMatchMakesNoMeterCurrent) {
    Fixture f;
    f.meter(1, "TX", "FWD", "1");
    f.pickSource("TX");
    EXPECT_EQ(f.sel.CurrentMeter, 1);
    f.table[1].Number = QByteArrayView("2");  // changed under the lists
    f.sel.NumberComboChange();
    EXPECT_EQ(f.sel.CurrentMeter, 0);
    EXPECT_EQ(f.selections, 2);
}

// The names of the source on show, taken from batches of changes alone, are always those a
// look at the whole table gives: names added, renamed, removed, in other letter cases.
TEST(MeterSelection, NamesTakenFromBatchesEqualThoseOfTheWholeTable) {
    std::mt19937 rng(2024);
    MeterTable table;
    MeterSelection incremental(table);
    const char *const names[] = {"SWR",    "swr", "FWDPWR", "REFPWR", "ALC", "alc",
                                 "PATEMP", "X1",  "X2",     "X10",    "Mic", "MIC"};
    for (int round = 0; round < 300; ++round) {
        std::vector<int> batch;
        const int changes = 1 + int(rng() % 12);
        for (int c = 0; c < changes; ++c) {
            const int m = 1 + int(rng() % 60);
            ASSERT_TRUE(table.GrowForStatus(m));
            if (rng() % 8 == 0) {
                table.ClearMeter(m);
            } else {
                table[m].Source = rng() % 3 ? "TX" : "RX";
                table[m].Name = names[rng() % std::size(names)];
                table[m].Number = "1";
            }
            batch.push_back(m);
        }
        incremental.TakeBatch(round % 50 == 49 ? std::vector<int>() : batch);
        MeterSelection whole(table);
        for (MeterSelection *s : {&incremental, &whole}) {
            s->FillSourceCombo();
            s->Sources.choose(s->Sources.indexOf("TX"));
            s->FillNameCombo();
        }
        ASSERT_EQ(incremental.Names.items(), whole.Names.items()) << "round " << round;
    }
}
