// What the file layer's calls fail with, as texts a table of cases can hold, and bytes to write.
#pragma once

#include "platform/failure.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

// The text the open fails with, "no failure" when the file opens; the failure names the path.
inline std::string OpenFailureText(const std::string& path)
{
    try {
        platform::TInputFile::Open(path);
    } catch (const platform::TFailure& failure) {
        EXPECT_EQ(failure.Path(), path);
        return failure.what();
    }
    return "no failure";
}

// The same for the creation of an output.
inline std::string CreateFailureText(const std::string& path,
    platform::TExistingTarget existing = platform::TExistingTarget::Replace)
{
    try {
        platform::TOutputFile::Create(path, existing);
    } catch (const platform::TFailure& failure) {
        EXPECT_EQ(failure.Path(), path);
        return failure.what();
    }
    return "no failure";
}

inline std::span<const unsigned char> Bytes(std::string_view text)
{
    return { reinterpret_cast<const unsigned char*>(text.data()), text.size() };
}
