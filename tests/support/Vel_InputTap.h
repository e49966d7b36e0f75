// End-to-end helper: keeps a copy of every record on its way to the real backend, so a test can
// check what was sent as well as what the application saw.
#pragma once

#include <Vel_InputBackend.h>

#include <memory>
#include <mutex>
#include <vector>

class Vel_InputTap {
public:
    // Puts itself in front of the backend in use; the previous one comes back at destruction.
    Vel_InputTap();
    ~Vel_InputTap();
    Vel_InputTap(const Vel_InputTap&) = delete;
    Vel_InputTap& operator=(const Vel_InputTap&) = delete;

    std::vector<Vel_Platform::INPUT> records() const;
    void clear();

private:
    class Forwarder;
    std::shared_ptr<Vel_Platform::Vel_InputBackend> previous_;
    std::shared_ptr<Forwarder> forwarder_;
};
