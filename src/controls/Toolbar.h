// What the table's other event procedures use of the toolbar.
#pragma once

namespace mj {

class MainForm;

// Gives every toolbar button that shows its hover picture its normal
// picture again.
void RestToolbarButtons(MainForm& table);

// The 战绩 button's showing of the score board, and every settlement's: the
// record of a hand loaded into it (while a hand is played the one before it,
// else the hand just finished), centred over the table and in front. The
// board the player asked for takes the keyboard; the one a hand's end shows
// by itself leaves it where it was (the chat line the player is typing in),
// since it asks nothing of the player.
void ShowScoreBoard(bool askedByThePlayer);

} // namespace mj
