// The real-mode memory map: what answers where, and that no address reaches past the model.
#include <gtest/gtest.h>

#include <vector>

#include "model_helpers.h"

namespace {

TEST(MemoryMap, NothingAnswersOutsideTheVideoSubsystem) {
    AdapterModel::reset("svga");
    biosSetVideoMode(0x13);
    for (FarPointer p : {at(0x0000, 0x0000), at(0x0040, 0x0100), at(0x1000, 0x1234),
                         at(0xB000, 0x0000), at(0xB800, 0x0000), at(0xD000, 0x0000),
                         at(0xF000, 0x1320), at(0xFFFF, 0x0010)}) {
        farWriteByte(p, 0x12);
        EXPECT_EQ(farReadByte(p), 0xFF) << std::hex << p.segment << ":" << p.offset;
    }
}

TEST(MemoryMap, BiosDataAreaIsMemory) {
    AdapterModel::reset("vga");
    farWriteByte(at(0x0040, 0x00F0), 0x5C);
    EXPECT_EQ(farReadByte(at(0x0040, 0x00F0)), 0x5C);
    EXPECT_EQ(farReadByte(at(0x0000, 0x04F0)), 0x5C);  // the same byte as 0000:04F0
}

TEST(MemoryMap, VideoRomIsReadOnly) {
    AdapterModel::reset("svga");
    EXPECT_EQ(farReadByte(at(0xC000, 0)), 0x55);
    EXPECT_EQ(farReadByte(at(0xC000, 1)), 0xAA);
    farWriteByte(at(0xC000, 0x2EAB), 0x00);
    EXPECT_EQ(farWord(at(0xC000, 0x2EAB)), 0x100);
}

TEST(MemoryMap, TextMemoryOnlyInTextMode) {
    AdapterModel::reset("vga");
    farWriteByte(at(0xB800, 0x7FFF), 0x21);
    EXPECT_EQ(farReadByte(at(0xB800, 0x7FFF)), 0x21);
    EXPECT_EQ(farReadByte(at(0xB000, 0x7FFF)), 0xFF);
    EXPECT_EQ(farReadByte(at(0xA000, 0)), 0xFF);
    biosSetVideoMode(0x12);
    EXPECT_EQ(farReadByte(at(0xB800, 0)), 0xFF);
}

TEST(MemoryMap, OneVideoByteUnderManySegmentOffsetPairs) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x13);
    farWriteByte(at(0xA123, 0x0004), 0x66);  // linear A1234h
    EXPECT_EQ(farReadByte(at(0xA000, 0x1234)), 0x66);
    EXPECT_EQ(farReadByte(at(0xA100, 0x0234)), 0x66);
    EXPECT_EQ(AdapterModel::peekLinear(0x1234), 0x66);
}

TEST(MemoryMap, FarCopyAndFillWrapTheirOffsetWithinTheSegment) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x13);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    farCopy(at(0xA000, 0xFFFE), bytes, 4);
    EXPECT_EQ(AdapterModel::peekLinear(0xFFFE), 1);
    EXPECT_EQ(AdapterModel::peekLinear(0xFFFF), 2);
    EXPECT_EQ(AdapterModel::peekLinear(0x0000), 3);
    EXPECT_EQ(AdapterModel::peekLinear(0x0001), 4);
    farFill(at(0xA000, 100), 0x7A, 3);
    EXPECT_EQ(AdapterModel::peekLinear(102), 0x7A);
    EXPECT_EQ(AdapterModel::peekLinear(103), 0x00);
}

// Every segment, at offsets that cross every boundary the map knows, in modes with windows,
// chained and planar, and with the window at its farthest position: nothing may fault (the
// sanitizer builds watch every access), a read answers what the model says is there, the
// addresses where nothing answers stay open bus after a write, and the farthest window
// still lands inside adapter memory.
TEST(MemoryMap, NoAddressReachesOutsideTheModel) {
    const uint16_t offsets[] = {0x0000, 0x0001, 0x000F, 0x7FFF, 0x8000, 0xFFF0, 0xFFFF};
    const uint16_t farthestWindow = 0x1F;  // 64 KB steps: the last of the S3's 2 MB
    // What answers below 1 MB: the BIOS data area, the video windows and text memory, the
    // video ROM. Linear addresses wrap at 1 MB, as on an 8086.
    auto answers = [](FarPointer p) {
        uint32_t linear = ((static_cast<uint32_t>(p.segment) << 4) + p.offset) & 0xFFFFF;
        return (linear >= 0x400 && linear < 0x500) || (linear >= 0xA0000 && linear < 0xC8000);
    };
    std::vector<uint8_t> block(0xFFFF, 0xA5);
    for (uint16_t mode : {0x03, 0x13, 0x12, 0x101, 0x104}) {
        AdapterModel::reset("svga");
        if (mode < 0x100) {
            biosSetVideoMode(static_cast<uint8_t>(mode));
        } else {
            vesaSetMode(mode);
            vesaWindowInterrupt(0, farthestWindow);
        }
        size_t openBusWritten = 0, readsDisagreeing = 0;
        for (uint32_t segment = 0; segment <= 0xFFFF; segment += 0x0011) {
            for (uint16_t offset : offsets) {
                FarPointer p = at(static_cast<uint16_t>(segment), offset);
                farWriteByte(p, 0x3C);
                uint8_t peeked = AdapterModel::peekFar(p);
                if (farReadByte(p) != peeked) ++readsDisagreeing;
                if (!answers(p) && peeked != 0xFF) ++openBusWritten;
            }
        }
        EXPECT_EQ(readsDisagreeing, 0u) << "mode " << std::hex << mode;
        EXPECT_EQ(openBusWritten, 0u) << "mode " << std::hex << mode;
        farCopy(at(0xFFFF, 0xFFFF), block.data(), 0xFFFF);
        farFill(at(0x9FFF, 0x0001), 0x11, 0xFFFF);
        if (mode == 0x101) {
            farWriteByte(at(0xA000, 0x1234), 0x5A);
            EXPECT_EQ(AdapterModel::peekLinear(farthestWindow * 0x10000u + 0x1234), 0x5A);
        }
    }
}

TEST(MemoryMap, HugeWindowPositionsStayInsideMemory) {
    std::string error;
    ASSERT_TRUE(AdapterModel::resetWithProfileText(
        "adapter vga\nmemory 512\nvesa 004F\nmodes 101\nmode 101\nresolution 640 480\ngranularity 65535\n", &error))
        << error;
    vesaSetMode(0x101);
    vesaWindowInterrupt(0, 0xFFFF);
    farWriteByte(at(0xA000, 0xFFFF), 1);
    EXPECT_EQ(AdapterModel::windowPosition(0), 0);
    EXPECT_EQ(AdapterModel::peekPlane(3, 0xFFFFFFFF), AdapterModel::peekPlane(3, 0xFFFF));
    EXPECT_EQ(AdapterModel::peekLinear(0xFFFFFFFF), AdapterModel::peekLinear(256 * 1024 - 1));
}

}  // namespace

namespace {

// Block copies and fills take the write pipeline's result, whether they run as one block
// move or byte by byte: the same bytes as single writes would give.
TEST(MemoryMapBlocks, BlockMovesEqualSingleWritesInEveryControllerState) {
    struct Case {
        const char* name;
        uint16_t graphicsWord;  // one register programmed before the copy
        uint16_t sequencerWord;
    } cases[] = {
        {"power-on state", graphicsWord(GraphicsRegister::BitMask, 0xFF), 0x0F02},
        {"bit mask 0 keeps the latches", graphicsWord(GraphicsRegister::BitMask, 0x00), 0x0F02},
        {"XOR function", graphicsWord(GraphicsRegister::DataRotate, 0x18), 0x0F02},
        {"map mask without plane 2", graphicsWord(GraphicsRegister::BitMask, 0xFF), 0x0B02},
    };
    std::vector<uint8_t> source(3000);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 13 + 1);
    for (const Case& c : cases) {
        std::vector<uint8_t> results[2];
        for (int byBlock = 0; byBlock < 2; ++byBlock) {
            AdapterModel::reset("svga");
            biosSetVideoMode(0x13);
            for (uint16_t i = 0; i < 4000; ++i) farWriteByte(at(0xA000, i), static_cast<uint8_t>(i));
            farReadByte(at(0xA000, 7));  // latches to a known byte
            portOut16(VgaPort::graphicsIndex, c.graphicsWord);
            portOut16(VgaPort::sequencerIndex, c.sequencerWord);
            if (byBlock) {
                farCopy(at(0xA000, 100), source.data(), 3000);
                farFill(at(0xA000, 3500), 0x5A, 400);
            } else {
                for (uint16_t i = 0; i < 3000; ++i) farWriteByte(at(0xA000, 100 + i), source[i]);
                for (uint16_t i = 0; i < 400; ++i) farWriteByte(at(0xA000, 3500 + i), 0x5A);
            }
            for (uint32_t a = 0; a < 4000; ++a) results[byBlock].push_back(AdapterModel::peekLinear(a));
        }
        EXPECT_EQ(results[0], results[1]) << c.name;
    }
}

// A planar screen clear (Set/Reset on every plane) as one block fill gives the planes what
// the same writes one at a time give, with every plane enabled and with one left out.
TEST(MemoryMapBlocks, PlanarFillsEqualSingleWrites) {
    for (uint8_t mapMask : {0x0F, 0x0B}) {
        std::vector<uint8_t> results[2];
        for (int byBlock = 0; byBlock < 2; ++byBlock) {
            AdapterModel::reset("vga");
            biosSetVideoMode(0x12);
            for (uint16_t i = 0; i < 2000; ++i) farWriteByte(at(0xA000, i), static_cast<uint8_t>(i * 7));
            portOut16(VgaPort::graphicsIndex, graphicsWord(GraphicsRegister::SetReset, 0x06));
            portOut16(VgaPort::graphicsIndex, graphicsWord(GraphicsRegister::EnableSetReset, 0x0F));
            portOut16(VgaPort::sequencerIndex, static_cast<uint16_t>(mapMask << 8 | 0x02));
            if (byBlock) {
                farFill(at(0xA000, 300), 0xFF, 1000);
            } else {
                for (uint16_t i = 0; i < 1000; ++i) farWriteByte(at(0xA000, 300 + i), 0xFF);
            }
            for (int plane = 0; plane < 4; ++plane) {
                for (uint32_t a = 0; a < 2000; ++a) results[byBlock].push_back(AdapterModel::peekPlane(plane, a));
            }
        }
        EXPECT_EQ(results[0], results[1]) << "map mask " << int(mapMask);
    }
}

TEST(MemoryMapBlocks, BlockEndsWhereTheWindowEnds) {
    AdapterModel::reset("svga");
    biosSetVideoMode(0x13);
    vesaSetMode(0x101);
    std::vector<uint8_t> source(32, 0x77);
    farCopy(at(0xAFFF, 0x0000), source.data(), 32);  // the last 16 bytes of the window and past it
    for (uint32_t a = 0xFFF0; a < 0x10000; ++a) EXPECT_EQ(AdapterModel::peekLinear(a), 0x77) << a;
    EXPECT_EQ(AdapterModel::peekLinear(0x10000), 0);
    EXPECT_EQ(AdapterModel::peekLinear(0), 0);
}

}  // namespace
