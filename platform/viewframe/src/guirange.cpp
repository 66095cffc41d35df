#include "viewframe/src/guirange.h"

namespace kelvorxd {

GuiRange::GuiRange(QObject* parent) : QObject(parent) {}
GuiRange::~GuiRange() = default;

} // namespace kelvorxd
