// The program entry with an application factory that makes no application (and no renderer).
#include "framework/core/System.h"

int main(int argc, char** argv)
{
    return Brio::RunProgram(argc, argv, [](std::shared_ptr<Brio::IApplication>&) {}, nullptr);
}
