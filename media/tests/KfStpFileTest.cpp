// The memory file of the movie-group classes is a memory file: held through the file
// types of the foundation, it keeps and reads back what was written, reads a buffer it
// was given without taking it, and goes through its base's destructor.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "foundation/XpSharedPtr.h"
#include "media/KfStpFile.h"

namespace
{

TEST(KfStpFileTest, IsAMemoryFileThatHoldersOfAnyFileCanUse)
{
    XpSharedPtr<XpAbstractFile> file(new KfStpFile());
    ASSERT_EQ(file->WriteUInt32(0x4D4F4646u, XP_ORDER_BIG), XP_S_OK);
    ASSERT_EQ(file->Write("JPEG", 4), XP_S_OK);
    EXPECT_EQ(file->GetSize(), 8);
    ASSERT_EQ(file->Seek(0, XP_SEEK_BEGIN), XP_S_OK);
    uint32_t signature = 0;
    ASSERT_EQ(file->ReadUInt32(&signature, XP_ORDER_BIG), XP_S_OK);
    EXPECT_EQ(signature, 0x4D4F4646u);
    const auto* memory = dynamic_cast<XpMemoryFile*>(file.Get());
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(std::memcmp(memory->GetBufferConst(), "MOFFJPEG", 8), 0);

    char given[] = "GRUP";
    {
        KfStpFile borrowed(given, 4, false);
        EXPECT_EQ(borrowed.GetOwnership(), XpMemoryFile::kBorrowed);
        char read[4] = {};
        uint64_t got = 0;
        ASSERT_EQ(borrowed.Read(read, 4, &got), XP_S_OK);
        EXPECT_EQ(got, 4u);
        EXPECT_EQ(std::memcmp(read, "GRUP", 4), 0);
    }
    EXPECT_STREQ(given, "GRUP");
}

} // namespace
