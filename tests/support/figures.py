"""Figures for the tests that run the programs: printable bytes like an OBJ file's."""


def figure_bytes(length, salt):
    """Printable figure-like bytes, different for every salt."""
    state = salt * 2654435761 + 1
    out = bytearray(length)
    for i in range(length):
        state = (state * 1103515245 + 12345) % 2**32
        out[i] = 32 + (state >> 16) % 95
    return bytes(out)
