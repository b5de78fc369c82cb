// The texts of the Help menu, which end with the maker's copyright line and terms of use.
#pragma once

#include "kelpo_version.h"

namespace form {

inline constexpr const char* IntroductionText
    = "Quillmesh is a suite of programs which simplify working with .OBJ files in Poser 3.\n"
      "This program, the Quillmesh Kelpo, allows modified Poser figures to be transferred by "
      "email\n"
      "or any other means without transferring the original copyright figure.\n"
      "Copyright 2026 the Quillmesh project. Free to use and to share, with no warranty.";

inline constexpr const char* AboutText = "   QuillMesh  Kelpo\n"
                                         "       Version " KELPO_VERSION "\n"
                                         "      Copyright 2026 the Quillmesh project";

} // namespace form
