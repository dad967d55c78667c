#pragma once
// The UCI front end: the same game, search and clock as the xboard one, spoken to in
// UCI. The command loop hands over to it when the first line is "uci".

// Answers the "uci" that started it, then runs until "quit" or the end of input; the
// exit status of the engine.
int uci_loop();
