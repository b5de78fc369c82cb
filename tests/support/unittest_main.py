"""unittest's main, with an outcome ctest can tell apart: a run in which a case was skipped is
reported as skipped (exit status 77, SKIP_RETURN_CODE in the CMake files), never as passed.

Each skipped case prints one line `skipped: CASE: REASON`, which the test command's summary
lists. A failure or an error still exits with 1, whatever was skipped beside it.
"""

import sys
import unittest

SKIPPED = 77


def main(argv=None, module="__main__"):
    """Runs the cases named in argv (all of the module's when none is named) and exits."""
    names = list(argv if argv is not None else sys.argv[1:])
    loader = unittest.defaultTestLoader
    if names:
        suite = loader.loadTestsFromNames(names, sys.modules[module])
    else:
        suite = loader.loadTestsFromModule(sys.modules[module])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    sys.stdout.flush()
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun == 0:
        print("no case was run: the names given match none", file=sys.stderr)
        sys.exit(1)
    for case, reason in result.skipped:
        print(f"skipped: {case.id()}: {reason}")
    sys.exit(SKIPPED if result.skipped else 0)
