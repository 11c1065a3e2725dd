// Menu widgets of the earlier card layer. Their destructors release what the
// widget owns and leave its own memory to the holder (an NR::AutoPtr).
#pragma once

namespace GMc {
namespace Menu {

class TitleBar {
public:
    ~TitleBar();
};

class Dialog {
public:
    ~Dialog();
};

class MovieBG {
public:
    ~MovieBG();
};

class PrimitiveBG {
public:
    ~PrimitiveBG();
};

class ScrollBar {
public:
    ~ScrollBar();
};

}  // namespace Menu
}  // namespace GMc
