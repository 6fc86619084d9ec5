// Attribute controller port decoding and the palette path of the 16-colour modes.
#include "attribute_controller.h"

void AttributeController::write(uint8_t value) {
    if (!expectingData) {
        index = value & 0x1F;
    } else if (index < attributeRegisterCount) {
        registers[index] = value;
    }
    expectingData = !expectingData;
}

uint8_t AttributeController::dacIndex(uint8_t pixel) const {
    uint8_t colour = palette(pixel & planeEnable());
    uint8_t select = reg(AttributeRegister::ColorSelect);
    if ((reg(AttributeRegister::ModeControl) & 0x80) != 0) {
        colour = static_cast<uint8_t>((colour & 0x0F) | ((select & 0x03) << 4));
    }
    return static_cast<uint8_t>(colour | ((select & 0x0C) << 4));
}
