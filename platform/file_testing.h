// Ways for the file layer's tests to take the paths that the file system here would not take.
#pragma once

namespace platform::testing {

// From now on, outputs are written under a temporary name, as on a file system that cannot hold
// files without a name.
void UseNamedTemporaryFiles();

} // namespace platform::testing
