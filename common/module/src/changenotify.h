// changeAndNotify: the setter of a value that announces its changes.
#pragma once

namespace kelvorxd {

// Sets field to value and calls signal with it, only when the two differ.
template <typename T, typename S> void changeAndNotify(T& field, const T& value, S& signal)
{
    if (field == value)
        return;
    field = value;
    signal(field);
}

} // namespace kelvorxd
