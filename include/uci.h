#pragma once
// The UCI front end: the same game, search and clock as the xboard one, spoken to in
// UCI. The command loop hands over to it when the first line is "uci".

// Answers the "uci" that started it, then runs until "quit" or the end of input; the
// exit status of the engine.
int uci_loop();

// The session's parts, for harnesses that feed the lines themselves: a fresh session
// (default options, a chess game at its start), one line read while idle (false after
// "quit"), and its end. The game is the session's, or none.
struct game_t;
void uci_begin();
bool uci_line(const char *line);
void uci_end();
game_t *uci_game();
