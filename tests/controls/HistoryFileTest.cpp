// The hand history file: the score board saved as one section per hand in
// info.qv beside the program, and loaded back. Real files in a temporary
// folder.
#include "FileEvents.h"
#include "TableSupport.h"
#include "TestSupport.h"

#include "client/Data.h"
#include "client/Image_Resource.h"
#include "controls/Operate.h"
#include "controls/Score.h"
#include "platform/Gbk.h"
#include "platform/Program.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

using namespace mj;

namespace {

// Each test gets its own temporary folder as the program folder, so the history file it writes
// lives there; tmp is a member so the folder outlasts every step of the test body.
class HistoryFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A temporary folder that could not be made stops the test here, before the program folder
        // is pointed at it.
        ASSERT_TRUE(tmp.isValid());
        SetProgramFolder(tmp.path());
        mjtest::OpenTableWindow(QStringLiteral("历史测试大厅"));
        // Picture ids are set up before any board is saved or loaded; the avatar checks below look
        // at whether the Tou pictures are null.
        Image_Resource::InitPictureIds();
    }

    // Clearing first makes the list hold exactly `lines`, in order; an empty `lines` leaves it
    // empty, as Scramble uses for the final-line lists.
    static void Fill(ListBox& list, const QStringList& lines)
    {
        list.Clear();
        for (const QString& line : lines)
            list.AddItem(line);
    }

    // Reads items 0..ListCount-1 in order, so whole lists can be compared, blanks included.
    static QStringList Lines(const ListBox& list)
    {
        QStringList lines;
        for (int j = 0; j < list.ListCount(); ++j)
            lines << list.List(j);
        return lines;
    }

    // A board of a settled hand: names, avatars, sheets, final lines, colours,
    // side 2's name marked as the winner's.
    void SaveHand(int16_t round)
    {
        // State(0..3) are the sides' sheets and State(4..7) their final lines; avatars are i+2, so
        // the file shows PicIndex( 0 )=2 up to PicIndex( 3 )=5.
        Score& board = form<Score>();
        for (int i = 0; i <= 3; ++i) {
            SeatNameAvatar[i] = {QStringLiteral("玩家甲%1").arg(i), QString::number(i + 2)};
            // The leading blanks of the first line are what the load trims; the lone " " line
            // comes back as " ".
            Fill(board.State(i), {QStringLiteral("   底注:  5"), QStringLiteral(" "), QStringLiteral("自摸 %1").arg(i)});
            Fill(board.State(i + 4), {QStringLiteral("  +%1  ").arg(10 * i)});
            // Only side 2's sheet is coloured 0xFF, written as count( 2 ) ForeColor=255; the
            // others are written as 0.
            board.State(i).SetForeColor(i == 2 ? 0xFF : 0);
        }
        // Side 2's name takes the winner's colour, written as name( 2 ) ForeColor=255.
        board.MarkWinner(2);
        // `round` becomes the section key, so SaveHand(7) writes [juNum:7].
        Operate::SaveRoundRecord(round);
    }

    // Another board, to see the load replace it.
    void Scramble()
    {
        // Every value differs from SaveHand's: five-line sheets, empty final lists, colour
        // 0x123456, null avatars, names "旧0".."旧3". A value that still shows these after a load
        // was not loaded.
        Score& board = form<Score>();
        for (int i = 0; i <= 3; ++i) {
            board.ID(i).SetCaption(QStringLiteral("旧%1").arg(i));
            board.Tou(i).SetPicture(Picture());
            Fill(board.State(i), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                  QStringLiteral("e")});
            Fill(board.State(i + 4), {});
            board.State(i).SetForeColor(0x123456);
            board.ID(i).SetForeColor(0x123456);
        }
    }

    // The name colours of sides 0..3, in seat order, compared as one vector.
    static std::vector<int32_t> NameColours()
    {
        std::vector<int32_t> colours;
        for (int i = 0; i <= 3; ++i)
            colours.push_back(form<Score>().ID(i).ForeColor());
        return colours;
    }

    // Returns an empty string when the file cannot be opened, so contains() checks on a missing
    // file read false.
    QString FileText() const
    {
        QFile file(Operate::RoundRecordPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return Gbk::Decode(file.readAll());
    }

    // Works on raw bytes and replaces every occurrence; asserting `from` is present makes a
    // changed key spelling fail here instead of leaving the case untested.
    void ReplaceInFile(const QByteArray& from, const QByteArray& to)
    {
        QFile file(Operate::RoundRecordPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        ASSERT_TRUE(text.contains(from)) << from.constData();
        text.replace(from, to);
        // Truncate is needed because the replaced text can be shorter than the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir tmp;
};

TEST_F(HistoryFile, SavedHandComesBackWithoutItsOuterBlanks)
{
    SaveHand(1);
    // Scrambling between save and load makes every checked value come from the file.
    Scramble();
    Operate::LoadRoundRecord(1);
    Score& board = form<Score>();
    for (int i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(board.ID(i).Caption(), QStringLiteral("玩家甲%1").arg(i));
        EXPECT_FALSE(board.Tou(i).Picture().IsNull());
        EXPECT_EQ(Lines(board.State(i)),
                  QStringList({QStringLiteral("底注:  5"), QStringLiteral(" "), QStringLiteral("自摸 %1").arg(i)}));
        EXPECT_EQ(Lines(board.State(i + 4)), QStringList({QStringLiteral("+%1").arg(10 * i)}));
        EXPECT_EQ(board.State(i).ForeColor(), i == 2 ? 0xFF : 0);
    }
}

TEST_F(HistoryFile, KeysAreSpelledWithBlanksInsideTheBracketsInWritingOrder)
{
    SaveHand(7);
    const QString text = FileText();
    // count( 7 )( 0 ) is side 3's final line, 10*3 = 30, stored with its blanks; the trimming
    // happens only at load.
    const QStringList expected = {
        QStringLiteral("[juNum:7]"),          QStringLiteral("name( 0 )=玩家甲0"),
        QStringLiteral("PicIndex( 0 )=2"),    QStringLiteral("name( 1 )=玩家甲1"),
        QStringLiteral("PicIndex( 3 )=5"),    QStringLiteral("count( 0 )=3"),
        QStringLiteral("count( 0 )( 0 )=   底注:  5"), QStringLiteral("count( 0 )( 1 )= "),
        QStringLiteral("count( 7 )=1"),       QStringLiteral("count( 7 )( 0 )=  +30  "),
        QStringLiteral("count( 0 ) ForeColor=0"), QStringLiteral("count( 2 ) ForeColor=255"),
        QStringLiteral("name( 0 ) ForeColor=0"),  QStringLiteral("name( 2 ) ForeColor=255"),
    };
    // Each expected line is searched from where the previous one was found, so the lines must
    // appear in this order. A missing line gives -1, fails the check and leaves `at` where it was
    // for the next line.
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = text.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString();
        if (found >= 0)
            at = found;
    }
    // No key is written without the blanks inside its brackets.
    EXPECT_FALSE(text.contains(QStringLiteral("count(0)")));
}

TEST_F(HistoryFile, LoadShrinksAndExtendsTheListsToTheSavedCounts)
{
    SaveHand(1);
    Score& board = form<Score>();
    // The load sets each list to its saved count: State(0) grows from 1 line to 3, State(4)
    // shrinks from 3 lines to side 0's single "+0".
    Fill(board.State(0), {QStringLiteral("x")});             // fewer lines than saved
    Fill(board.State(4), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}); // more
    Operate::LoadRoundRecord(1);
    EXPECT_EQ(board.State(0).ListCount(), 3);
    EXPECT_EQ(Lines(board.State(4)), QStringList({QStringLiteral("+0")}));
}

TEST_F(HistoryFile, HandZeroLoadsNothingAndAMissingHandOnlyEmptiesTheNames)
{
    SaveHand(1);
    Scramble();
    // Hand 0 leaves the board as scrambled, name colour included.
    Operate::LoadRoundRecord(0);
    Score& board = form<Score>();
    EXPECT_EQ(board.ID(0).Caption(), QStringLiteral("旧0"));
    EXPECT_EQ(board.ID(0).ForeColor(), 0x123456);

    // Hand 2 was never saved: names, their colours and avatars are emptied, while the sheets keep
    // Scramble's five lines and colour.
    Operate::LoadRoundRecord(2);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(board.ID(i).Caption(), QString());
        EXPECT_EQ(board.ID(i).ForeColor(), 0) << "a hand not saved marks no winner";
        EXPECT_TRUE(board.Tou(i).Picture().IsNull());
        EXPECT_EQ(board.State(i).ListCount(), 5);
        EXPECT_EQ(board.State(i).ForeColor(), 0x123456);
    }
}

TEST_F(HistoryFile, LineBreaksInAValueBecomeBlanksSoTheFileStaysWhole)
{
    // "\r\n" turns into two blanks and "\n" into one, so the "[juNum:9]" inside a value never
    // begins a line of its own in the file.
    SeatNameAvatar[0].Name = QStringLiteral("甲\r\n乙");
    Score& board = form<Score>();
    Fill(board.State(0), {QStringLiteral("一\n[juNum:9]")});
    Operate::SaveRoundRecord(1);
    Operate::LoadRoundRecord(1);
    EXPECT_EQ(board.ID(0).Caption(), QStringLiteral("甲  乙"));
    EXPECT_EQ(Lines(board.State(0)), QStringList({QStringLiteral("一 [juNum:9]")}));
    EXPECT_FALSE(FileText().contains(QStringLiteral("\n[juNum:9]")));
}

TEST_F(HistoryFile, CorruptValuesEndTheLoadOrLeaveTheirProperty)
{
    struct Case {
        const char* name;
        QByteArray from, to;
        int listsLoaded;     // lists 0.. that take the saved contents
        bool coloursLoaded;
        bool avatar0Loaded;
    };
    // A bad count ends the load there: "count( 2 )=x" leaves lists 0 and 1 loaded, 2..7 and every
    // colour as scrambled. A bad colour or avatar leaves only that property, with all 8 lists
    // loaded.
    const Case cases[] = {
        {"count not a number", "count( 2 )=3", "count( 2 )=x", 2, false, true},
        {"count negative", "count( 1 )=3", "count( 1 )=-1", 1, false, true},
        {"count too large", "count( 5 )=1", "count( 5 )=5000", 5, false, true},
        {"colour not a number", "count( 2 ) ForeColor=255", "count( 2 ) ForeColor=red", 8, true, true},
        {"colour beyond 32 bits", "count( 2 ) ForeColor=255", "count( 2 ) ForeColor=99999999999", 8, true, true},
        {"avatar out of range", "PicIndex( 0 )=2", "PicIndex( 0 )=20", 8, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Operate::RoundRecordPath());
        SaveHand(1);
        ReplaceInFile(c.from, c.to);
        Scramble();
        Operate::LoadRoundRecord(1);
        Score& board = form<Score>();
        for (int k = 0; k <= 7; ++k)
            EXPECT_EQ(board.State(k).ListCount(), k < c.listsLoaded ? (k < 4 ? 3 : 1) : (k < 4 ? 5 : 0)) << k;
        EXPECT_EQ(board.State(0).ForeColor(), c.coloursLoaded ? 0 : 0x123456);
        // With its colour line spoilt, sheet 2 keeps 0x123456; otherwise a load that reached the
        // colours gives it 0xFF.
        EXPECT_EQ(board.State(2).ForeColor(), c.coloursLoaded && c.from.contains("ForeColor") ? 0x123456
                                              : c.coloursLoaded                            ? 0xFF
                                                                                           : 0x123456);
        EXPECT_EQ(board.Tou(0).Picture().IsNull(), !c.avatar0Loaded);
        // Name 1 loads in every case, so the names are read before the load can end on a bad
        // count.
        EXPECT_EQ(board.ID(1).Caption(), QStringLiteral("玩家甲1"));
    }
}

// The names come back in their colours, the winner's in red. A name whose
// colour the record does not hold (a record written before the names had
// colours) or holds unreadable comes back in the plain colour of the sheet,
// black at a seat and green for an onlooker, never in the colour another
// hand left on the board.
TEST_F(HistoryFile, TheNamesComeBackInTheirColoursOrPlain)
{
    constexpr int32_t Red = 0xFF, Black = 0, Green = 0xFF00;
    const struct {
        const char* name;
        bool old;                    // every name's colour left out of the record
        QByteArray from, to;         // a line spoilt
        bool watch;
        std::vector<int32_t> names;
    } cases[] = {
        {"as saved", false, {}, {}, false, {Black, Black, Red, Black}},
        {"as saved, opened by an onlooker", false, {}, {}, true, {Black, Black, Red, Black}},
        {"a record without the names' colours", true, {}, {}, false, {Black, Black, Black, Black}},
        {"the same, opened by an onlooker", true, {}, {}, true, {Green, Green, Green, Green}},
        {"the winner's colour not a number", false, "name( 2 ) ForeColor=255", "name( 2 ) ForeColor=red", false,
         {Black, Black, Black, Black}},
        {"a colour beyond 32 bits", false, "name( 3 ) ForeColor=0", "name( 3 ) ForeColor=4294967296", true,
         {Black, Black, Red, Green}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WatchMode = false;
        QFile::remove(Operate::RoundRecordPath());
        SaveHand(1);
        // Dropping every name colour line imitates a record written before names had colours; the
        // assert confirms none is left.
        if (c.old) {
            QFile file(Operate::RoundRecordPath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QList<QByteArray> lines = file.readAll().split('\n');
            file.close();
            lines.removeIf([](const QByteArray& line) { return line.startsWith("name(") && line.contains("ForeColor"); });
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(lines.join('\n'));
            file.close();
            ASSERT_FALSE(FileText().contains(QStringLiteral("name( 2 ) ForeColor")));
        } else if (!c.from.isEmpty()) {
            ReplaceInFile(c.from, c.to);
        }
        Scramble();
        // Watch mode is set only for the load, after the save and Scramble, since the plain colour
        // is chosen when loading.
        WatchMode = c.watch;
        Operate::LoadRoundRecord(1);
        EXPECT_EQ(NameColours(), c.names);
        EXPECT_EQ(form<Score>().ID(1).Caption(), QStringLiteral("玩家甲1"));
        EXPECT_EQ(Lines(form<Score>().State(7)), QStringList({QStringLiteral("+30")}));
    }
    WatchMode = false;
}

TEST_F(HistoryFile, AFileCutShortLoadsWhatItHolds)
{
    SaveHand(1);
    QFile file(Operate::RoundRecordPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray all = file.readAll();
    file.close();
    // The cut keeps four bytes past the start of the count( 1 )( 1 ) key, so the file ends in the
    // middle of a key.
    const qsizetype cut = all.indexOf("count( 1 )( 1 )");
    ASSERT_GT(cut, 0);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(all.left(cut + 4));
    file.close();
    Scramble();
    Operate::LoadRoundRecord(1);
    Score& board = form<Score>();
    EXPECT_EQ(board.ID(3).Caption(), QStringLiteral("玩家甲3"));
    EXPECT_EQ(board.State(0).ListCount(), 3);
    // List 1 keeps its saved count of 3 and the lines past the cut come back as " ".
    EXPECT_EQ(Lines(board.State(1)), QStringList({QStringLiteral("底注:  5"), QStringLiteral(" "), QStringLiteral(" ")}));
    EXPECT_EQ(board.State(2).ListCount(), 5); // its count was lost: the load ended
}

// The file gains a section every hand; a load that read it once per key would
// slow down with every hand played.
TEST_F(HistoryFile, LoadingAHandReadsTheFileOnce)
{
    // Two sections, so the file holds more than the hand loaded.
    SaveHand(1);
    SaveHand(2);
    Scramble();
    const QFileInfo history(Operate::RoundRecordPath());
    mjtest::FileEvents events(history.path(), history.fileName());
    ASSERT_TRUE(events.watching());
    int opens = 0;
    int replacements = 0;
    Operate::LoadRoundRecord(2);
    events.take(opens, replacements);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(form<Score>().ID(3).Caption(), QStringLiteral("玩家甲3"));
    EXPECT_EQ(Lines(form<Score>().State(7)), QStringList({QStringLiteral("+30")}));

    // A hand not in the file still takes one open to find out.
    Operate::LoadRoundRecord(3);   // no such hand
    events.take(opens, replacements);
    EXPECT_EQ(opens, 1);
    // Hand 0 opens nothing, and no load replaces the file.
    Operate::LoadRoundRecord(0);   // no hand at all
    events.take(opens, replacements);
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(replacements, 0);
}

TEST_F(HistoryFile, AnUnwritableFolderLosesTheHandQuietly)
{
    // A folder that does not exist: the save fails without an error, and the load then finds no
    // hand, so the names are emptied and the sheets keep five lines.
    SetProgramFolder(tmp.path() + QStringLiteral("/no/such/folder"));
    SaveHand(1);
    Scramble();
    Operate::LoadRoundRecord(1);
    EXPECT_EQ(form<Score>().ID(0).Caption(), QString());
    EXPECT_EQ(form<Score>().State(0).ListCount(), 5);
}

} // namespace
