// Address decoding: the BIOS data area, the video windows, text memory, the caller's
// VbeInfoBlock when the mode list lives in it, and the video ROM. Every index is reduced to
// its buffer, so no segment:offset can reach outside the model.
#include "memory_map.h"

#include <algorithm>

#include "platform/vga_registers.h"

namespace {

constexpr uint32_t biosDataStart = static_cast<uint32_t>(VideoBios::dataAreaSegment) << 4;
constexpr uint32_t textStart = static_cast<uint32_t>(textWindowSegment) << 4;
constexpr uint32_t romStart = static_cast<uint32_t>(videoRomSegment) << 4;
constexpr uint32_t blockStart = static_cast<uint32_t>(controllerBlockAddress.segment) << 4;

bool inside(uint32_t linear, uint32_t start, uint32_t size) {
    return linear >= start && linear - start < size;
}

WindowRoute routeFor(const VideoWindow& window, uint8_t access) {
    uint8_t needed = Vbe::windowExists | access;
    if ((window.attributes & needed) != needed) return {};
    // Memory sizes are powers of two up to 4 GB, so 32-bit arithmetic wraps as the mask does.
    return {static_cast<uint32_t>(window.segment) << 4, window.reachBytes,
            static_cast<uint32_t>(window.position) * window.granularityBytes};
}

// The adapter address a window gives for this CPU address, if a window open to this access
// covers it. Below its start the difference wraps past any reach.
bool throughWindow(const Machine& m, const WindowRoute (&routes)[2], uint32_t linear,
                   uint32_t& address) {
    for (const WindowRoute& route : routes) {
        uint32_t within = linear - route.start;
        if (within >= route.reachBytes) continue;
        address = (route.base + within) & m.memory.addressMask();
        return true;
    }
    return false;
}

bool isTextMemory(const Machine& m, uint32_t linear) {
    return m.screen.kind == ScreenKind::text && inside(linear, textStart, textMemoryBytes);
}

// Everything but video memory itself, which only the caller knows how to read.
uint8_t otherByte(const Machine& m, uint32_t linear) {
    if (inside(linear, biosDataStart, sizeof m.biosData)) return m.biosData[linear - biosDataStart];
    if (isTextMemory(m, linear)) return m.textMemory[linear - textStart];
    if (m.controllerBlock != nullptr && inside(linear, blockStart, m.profile.controllerBlockBytes)) {
        return m.controllerBlock[linear - blockStart];
    }
    if (inside(linear, romStart, videoRomBytes)) return m.videoRom[linear - romStart];
    return 0xFF;
}

// The planar routes take the first window open to the access; an access that only the other
// window covers is decoded in full, with the same result. So is a window that reaches past the
// planes' end, where offsets wrap.
WindowRoute planarRoute(const Machine& m, const WindowRoute (&routes)[2]) {
    const WindowRoute& route = routes[0].reachBytes != 0 ? routes[0] : routes[1];
    uint32_t planeBytes = m.memory.planeBytes();
    if (route.base >= planeBytes || route.reachBytes > planeBytes - route.base) return {};
    return route;
}

}  // namespace

void routeAccesses(Machine& m) {
    for (int w = 0; w < 2; ++w) {
        m.readRoutes[w] = routeFor(m.windows[w], Vbe::windowReadable);
        m.writeRoutes[w] = routeFor(m.windows[w], Vbe::windowWritable);
    }
    const GraphicsController& g = m.graphics;
    bool planar = m.addressing() == Addressing::planar;
    m.planarReadRoute = planar && g.readMode() == 0 ? planarRoute(m, m.readRoutes) : WindowRoute{};
    bool writeMode2 = g.writeMode() == 2 && g.function() == replaceFunction && m.sequencer.mapMask() == 0x0F;
    m.planarWriteRoute = planar && writeMode2 ? planarRoute(m, m.writeRoutes) : WindowRoute{};
    if (m.planarWriteRoute.reachBytes != 0) m.memory.markWritten();
    m.planarReadShift = static_cast<uint8_t>(8 * g.readMap());
    m.planarReadWords = m.planarReadRoute.reachBytes != 0 ? m.memory.wordAt(m.planarReadRoute.base) : nullptr;
    m.planarWriteWords = m.planarWriteRoute.reachBytes != 0 ? m.memory.wordAt(m.planarWriteRoute.base) : nullptr;
    useSegment(m, static_cast<uint16_t>(m.segmentBase >> 4));
}

void useSegment(Machine& m, uint16_t segment) {
    m.segmentBase = static_cast<uint32_t>(segment) << 4;
    m.planarReadFromSegment = m.segmentBase - m.planarReadRoute.start;
    m.planarWriteFromSegment = m.segmentBase - m.planarWriteRoute.start;
}

uint8_t decodeRead(Machine& m, uint32_t linear) {
    uint32_t address = 0;
    if (!throughWindow(m, m.readRoutes, linear, address)) return otherByte(m, linear);
    if (m.addressing() == Addressing::chain4) {
        return planeByte(m.memory.loadLatches(address >> 2), static_cast<int>(address & 3));
    }
    const GraphicsController& g = m.graphics;
    PlaneWord latches = m.memory.loadLatches(address);
    return g.readMode() == 0 ? planeByte(latches, g.readMap()) : g.compareColours(latches);
}

void decodeWrite(Machine& m, uint32_t linear, uint8_t value) {
    uint32_t address = 0;
    if (throughWindow(m, m.writeRoutes, linear, address)) {
        PlaneWord planes = m.graphics.writePlanes(value, m.memory.latches());
        uint8_t enabled = m.sequencer.mapMask();
        if (m.addressing() == Addressing::chain4) {
            enabled &= static_cast<uint8_t>(1u << (address & 3));
            address >>= 2;
        }
        m.memory.store(address, planes, enabled);
    } else if (inside(linear, biosDataStart, sizeof m.biosData)) {
        m.biosData[linear - biosDataStart] = value;
    } else if (isTextMemory(m, linear)) {
        m.textMemory[linear - textStart] = value;
    }
}

uint8_t peekByte(const Machine& m, uint32_t linear) {
    uint32_t address = 0;
    if (throughWindow(m, m.readRoutes, linear, address)) {
        if (m.addressing() == Addressing::chain4) return m.memory.peekLinear(address);
        return m.memory.peekPlane(m.graphics.readMap(), address);
    }
    return otherByte(m, linear);
}

namespace {

// Bytes from this CPU address that lie in one writable window and one segment.
uint32_t windowReach(const Machine& m, FarPointer destination, uint32_t count) {
    uint32_t linear = linearAddress(destination);
    for (const WindowRoute& route : m.writeRoutes) {
        uint32_t within = linear - route.start;
        if (within >= route.reachBytes) continue;
        return std::min({count, route.reachBytes - within, 0x10000u - destination.offset,
                         0x100000u - linear});
    }
    return 0;
}

// Bytes from this CPU address that one block move may take, when the write would go through
// the chained view unchanged; 0 when the bytes must take the write pipeline one by one.
uint32_t blockReach(const Machine& m, FarPointer destination, uint32_t count, uint32_t& address) {
    if (m.addressing() != Addressing::chain4 || m.sequencer.mapMask() != 0x0F ||
        !m.graphics.passesBytesThrough()) {
        return 0;
    }
    if (!throughWindow(m, m.writeRoutes, linearAddress(destination), address)) return 0;
    return windowReach(m, destination, count);
}

template <typename BlockMove, typename ByteMove>
void moveBlock(Machine& m, FarPointer destination, uint16_t count, BlockMove block, ByteMove byte) {
    for (uint32_t done = 0; done < count;) {
        uint32_t address = 0;
        uint32_t n = blockReach(m, destination, count - done, address);
        if (n > 0) {
            block(m, address, done, n);
        } else {
            n = 1;
            byte(m, linearAddress(destination), done);
        }
        done += n;
        destination.offset = static_cast<uint16_t>(destination.offset + n);
    }
}

}  // namespace

void farCopy(Machine& m, FarPointer destination, const uint8_t* source, uint16_t count) {
    moveBlock(
        m, destination, count,
        [source](Machine& m, uint32_t address, uint32_t done, uint32_t n) {
            m.memory.writeChainedBlock(address, source + done, n);
        },
        [source](Machine& m, uint32_t linear, uint32_t done) { cpuWriteByte(m, linear, source[done]); });
}

// A fill in a planar mode whose every byte takes the same four plane bytes: Set/Reset on all
// planes in write mode 0, replacing, every bit enabled, as a screen clear programs it.
bool fillsFromSetReset(const Machine& m) {
    const GraphicsController& g = m.graphics;
    return m.addressing() == Addressing::planar && g.writeMode() == 0 && g.enableSetReset() == 0x0F &&
           g.function() == 0 && g.bitMask() == 0xFF;
}

void farFill(Machine& m, FarPointer destination, uint8_t value, uint16_t count) {
    uint32_t address = 0;
    if (count > 0 && fillsFromSetReset(m) &&
        throughWindow(m, m.writeRoutes, linearAddress(destination), address) &&
        windowReach(m, destination, count) == count) {
        // The pipeline's bytes for one write are those of every byte of the fill.
        PlaneWord planes = m.graphics.writePlanes(value, m.memory.latches());
        m.memory.fillPlanarBlock(address, planes, m.sequencer.mapMask(), count);
        return;
    }
    moveBlock(
        m, destination, count,
        [value](Machine& m, uint32_t address, uint32_t, uint32_t n) { m.memory.fillChainedBlock(address, value, n); },
        [value](Machine& m, uint32_t linear, uint32_t) { cpuWriteByte(m, linear, value); });
}
