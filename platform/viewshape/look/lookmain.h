// The frame of the display look programs and their model points: `program FILE.png` makes the display application,
// an 800x600 display that `fill` furnishes, and writes its image with the painter pass to
// FILE.png. Returns main's status: 2 for a wrong command line, 1 for a failure.
#pragma once

#include "viewshape/src/display.h"

#include <QtWidgets/QApplication>

#include <cstdio>
#include <exception>
#include <functional>

namespace kelvorxd::look {

// A point of the model from three coordinates; the 2D build drops z.
inline DVect point(double x, double y, double z)
{
#if KELVOR_DIM == 3
    return DVect(x, y, z);
#else
    Q_UNUSED(z)
    return DVect(x, y);
#endif
}

inline int run(int argc, char** argv, const std::function<void(Display&)>& fill)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    Display::prepareApplication();
    QApplication app(argc, argv);
    try {
        Display display;
        display.resize(800, 600);
        fill(display);
        const QImage image = display.grabImage(QSize(800, 600));
        if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}

} // namespace kelvorxd::look
