#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

fen:      every position of tests/data/perft/*.epd, prefixed by its game's byte
          ('0' normal, '1' spartan, '2' seirawan, '3' berolina), plus malformed ones.
moves:    games of each variant from the start and from perft positions: move texts
          (coordinates, castling, promotions, gating, corner castling) and walks.
commands: protocol dialogues like those the tests hold.
network:  network files: headers cut short or wrong, edits of a sound file with and
          without its check made right, and cuts (the modes of fuzz_network.cpp).

Run it from anywhere; it replaces the seed files it writes and leaves others alone.
"""

import hashlib
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GAMES = ["orthodox", "spartan", "seirawan", "berolina"]
NAMES = ["normal", "spartan", "seirawan", "berolina"]


def positions(game):
    with open(os.path.join(ROOT, "tests", "data", "perft", game + ".epd")) as f:
        return [line.split(";")[0].strip() for line in f if line.strip() and not line.startswith("#")]


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fen_seeds():
    for v, game in enumerate(GAMES):
        for n, fen in enumerate(positions(game)):
            write("fen", "%s-%02d" % (game, n), str(v) + fen)
    malformed = [
        "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "8/8/8/8/8/8/8/8 w - - 0 1",
        "KKKKKKKK/8/8/8/8/8/8/kkkkkkkk b - - 0 1",
        "4k3/8/8/8/8/8/8/4K2N w KQkq e3 -5 1",
        "4k3/8/8/8/3pP3/8/8/4K3 b - e3 300 1",
        "4k3/8/8/8/3pP3/8/8/4K3 b - e3d4 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R[QqHhEe] w KQkqABCDEFGHabcdefgh - 0 1",
        "4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1",
        "P7/8/8/8/8/8/8/p7 w - - 0 1",
        "18/8/8/8/8/8/8/8 w",
        "",
        " ",
        "[",
        "k7/8/8/8/8/8/8/7K[HHHHEEEEhhhheeee] w ABCDEFGH",
    ]
    for n, fen in enumerate(malformed):
        for v in range(4):
            write("fen", "malformed-%02d-%d" % (n, v), str(v) + fen)


MOVE_GAMES = {
    0: [
        (0, "e2e4\ne7e5\ng1f3\nb8c6\nf1c4\ng8f6\nO-O\nf8c5\nd2d4\ne5d4\ne4e5"),
        (0, "e2e4\nd7d5\ne4d5\nd8d5\nb1c3\nd5a5\nd2d4\nc7c6\ng1f3\nc8f5\nf1c4\ne7e6\nO-O\ng8f6"),
        (0, "d2d4\ne7e5\nd4e5\nf7f5\ne5f6\ng8h6\nf6g7\nf8e7\ng7h8q"),
        (0, "e2e4\ne7e6\ne4e5\nd7d5\ne5d6\nc7d6\ne1e2\ne8e7\ne2e1\ne7e8"),
        (0, "e2e5\nz9z9\ni1i3\nO-O-O-O\nN@f3\ne7e8k\n@@@@\ne2e4x"),
        (0, "#\x01\x05\x09\x0d\x11\x15\x19\x1d\x21\x25"),
    ],
    1: [
        (0, "e2e4\ne7d6\nd2d4\nd6e5\nd4e5\nf7e6\ng1f3\ng8f6"),
        (0, "#\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b"),
        (0, "d2d4\ne7e6\nO-O\nd7c6"),
    ],
    2: [
        (0, "g1f3h\ng8f6e\ne2e4\ne7e5\nf1c4e\nf8c5h\nO-O\nO-O"),
        (0, "g1f3\ng8f6\ne2e3\ne7e6\nf1e2\nf8e7\ne1g1h\ne8g8e"),
        (0, "g1f3\ng8f6\ne2e3\ne7e6\nf1e2\nf8e7\nh1e1h\nh8e8e"),
        (0, "b1c3h\nb8c6e\nd2d4\nd7d5\nc1f4\nc8f5\nd1d2\nd8d7\na1e1e\na8e8h"),
        (0, "#\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0"),
    ],
    3: [
        (0, "e2c4\nd7f5\nc4d5\nf5e4\nd5e6\nf7e6"),
        (0, "b2d4\ng7e5\nd4e5\ne7g5\nc2b3\nb7a6"),
        (0, "#\x02\x04\x06\x08\x0a\x0c\x0e"),
    ],
}


def move_seeds():
    for v, games in MOVE_GAMES.items():
        for n, (position, text) in enumerate(games):
            write("moves", "%s-game-%02d" % (GAMES[v], n), bytes([0x30 + v, position]) + text.encode("latin-1"))
    # Walks from every perft position, and the position alone.
    for v, game in enumerate(GAMES):
        count = len(positions(game)) + 1
        for n in range(1, count):
            byte = n  # choice = byte % count = n
            write("moves", "%s-position-%02d" % (game, n), bytes([0x30 + v, byte]) + b"#\x03\x07\x0b\x0f")


def command_seeds():
    dialogues = {
        "handshake": "xboard\nprotover 2\naccepted setboard\nrejected variants\nnew\nrandom\nlevel 40 5 0\npost\nhard\ntime 30000\notim 30000\ne2e4\n",
        "force-moves": "xboard\nnew\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nundo\nremove\nmoves\nboard\n",
        "go": "xboard\nnew\nst 0.05\ngo\n",
        "engine-black": "xboard\nnew\nst 0.05\ne2e4\n",
        "mate-white": "xboard\nnew\nsetboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\ngo\nquit\n",
        "mate-black": "xboard\nnew\nsetboard 7K/6q1/6k1/8/8/8/8/8 w - - 0 1\ngo\nquit\n",
        "stalemate": "xboard\nnew\nsetboard 7k/8/6QK/8/8/8/8/8 b - - 0 1\ngo\nquit\n",
        "fifty": "xboard\nnew\nsetboard 7k/8/8/8/8/8/8/R6K w - - 100 80\ngo\nquit\n",
        "repetition": "xboard\nnew\nforce\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\ngo\nquit\n",
        "promotion": "xboard\nnew\nsetboard 7k/4P3/8/8/8/8/8/K7 w - - 0 1\nst 0.05\ngo\n",
        "analyze": "xboard\nnew\nanalyze\ne2e4\nundo\nexit\n",
        "ponder": "xboard\nnew\nhard\nst 0.2\ne2e4\nd2d4\n",
        "lift": "xboard\nnew\nlift e2\nsetboard 4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1\nlift e4\nlift z9\n",
        "variants": "xboard\nvariants\nvariant spartan\nnew\nvariant seirawan\nvariant berolina\nvariant normal\nvariant fischerandom\n",
        "seirawan": "xboard\nvariant seirawan\nforce\ng1f3h\ng8f6e\ne2e3\ne7e6\nf1e2\nf8e7\nh1e1h\ngo\n",
        "spartan": "xboard\nvariant spartan\nforce\ne2e4\ne7d6\nd2d4\ngo\nboard\n",
        "berolina": "xboard\nvariant berolina\nforce\ne2c4\nd7f5\ngo\nundo\nundo\ngo\n",
        "settings": "xboard\nnew\nsd 3\nst 5\nnps 10000\nmaxnodes 1234\nlevel 0 2 12\nlevel 40 0:30 0\ntime 150\ntime 8\nst inf\nnps -7\ngo\n",
        "memory": "xboard\nmemory 1\nnew\nmemory 0\nmemory x\nmemory -1\nmemory 999999\ngo\n",
        "perft": "xboard\nnew\nperft 1\ndivide 2\nperft 0\nperft 65\nperft x\n",
        "hostile": "xboard\nsd -5\nsd 99999\nst -1\nst abc\nlevel x y z\nlevel 40\nlevel -3 -2 -1\ntime -100\nnew\nforce\ne2e5\nz9z9\ne7e8k\nO-O-O-O\nN@\n@@@@\n?\nhint\nlift\nput\nping\n\n      \n",
        "undo-a-lot": "xboard\ne2e4\nmoves\nboard\nundo\nnew\nforce\n" + "undo\n" * 20 + "remove\ne2e4\nperft 2\n",
        "setboard-bad": "xboard\nnew\nsetboard\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\ngo\nsetboard KKKKKKKK/8/8/8/8/8/8/kkkkkkkk b - - 0 1\ngo\n",
        "quit-again": "new\ne2e4\nquit\nnew\nforce\nd2d4\nprompt off\nprompt on\nping 7\n",
        "eval-easy": "xboard\nnew\neval\nforce\ne2e4\neval\neasy\ncomputer\nresult 1-0 {x}\nnopost\nnew\ngo\n",
        "seirawan-play": "xboard\nvariant seirawan\nst 0.02\ngo\ngo\ngo\nhint\nlift g1\n",
        "spartan-promote": "xboard\nvariant spartan\nsetboard 4k3/8/8/8/8/8/3h4/7K b - - 0 1\nforce\nd2c1k\ngo\n",
    }
    for name, text in dialogues.items():
        write("commands", name, text)


def network_seeds():
    import struct

    inputs = [768, 1536, 1028, 768]
    for game in range(4):
        header = b"TVNN" + struct.pack("<8i", 1, game, inputs[game], 256, 1, 255, 64, 400)
        write("network", "header-%d" % game, bytes([game]) + header)
        write("network", "header-cut-%d" % game, bytes([game]) + header[:20])
        # Mode 1: edits (3-byte offset, XOR byte); mode 2: the same with the check made
        # right; mode 3: the file cut where the first offset says.
        edits = struct.pack("<I", 8 | 0x01 << 24) + struct.pack("<I", 5000 | 0x80 << 24)
        write("network", "edit-%d" % game, bytes([game | 1 << 2]) + edits)
        write("network", "edit-checked-%d" % game, bytes([game | 2 << 2]) + edits)
        bias_at = 36 + inputs[game] * 256 * 2 + 40
        write("network", "bias-checked-%d" % game, bytes([game | 2 << 2]) + struct.pack("<I", bias_at | 0x7F << 24))
        write("network", "cut-%d" % game, bytes([game | 3 << 2]) + struct.pack("<I", 100000 | 0x00 << 24))


if __name__ == "__main__":
    fen_seeds()
    move_seeds()
    command_seeds()
    network_seeds()
