/*
 * Slips a forwarding backend between the input code and the backend already installed. Records are
 * stored and then passed on, while queries go straight to the target. The tap shares ownership of
 * both backends and reinstalls the earlier one when destroyed, so nested taps must end in reverse
 * order of creation.
 */
#include "Vel_InputTap.h"

class Vel_InputTap::Forwarder : public Vel_Platform::Vel_InputBackend {
public:
    explicit Forwarder(std::shared_ptr<Vel_Platform::Vel_InputBackend> target)
        : target_(std::move(target)) {}

    bool inject(const Vel_Platform::INPUT& record) override {
        {
            // The lock ends before the record is forwarded, so the target may call back into
            // records() or clear() without deadlock. A record the target refuses is kept too.
            std::lock_guard<std::mutex> lock(mutex_);
            records_.push_back(record);
        }
        return target_ && target_->inject(record);
    }
    int systemMetric(int index) override { return target_ ? target_->systemMetric(index) : 0; }
    Vel_Platform::NativeWindow
    topLevelWindowAt(int x, int y,
                     const std::vector<Vel_Platform::NativeWindow>& lookThrough) override {
        return target_ ? target_->topLevelWindowAt(x, y, lookThrough)
                       : Vel_Platform::kUnknownWindow;
    }
    Vel_Platform::NativeWindow keyboardFocusWindow() override {
        return target_ ? target_->keyboardFocusWindow() : Vel_Platform::kUnknownWindow;
    }

    std::vector<Vel_Platform::INPUT> records() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return records_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.clear();
    }

private:
    std::shared_ptr<Vel_Platform::Vel_InputBackend> target_;
    mutable std::mutex mutex_;
    std::vector<Vel_Platform::INPUT> records_;
};

// previous_ is declared before forwarder_, so it is already set when the forwarder is built from
// it.
Vel_InputTap::Vel_InputTap()
    : previous_(Vel_Platform::inputBackend()), forwarder_(std::make_shared<Forwarder>(previous_)) {
    Vel_Platform::setInputBackend(forwarder_);
}

Vel_InputTap::~Vel_InputTap() {
    Vel_Platform::setInputBackend(previous_);
}

std::vector<Vel_Platform::INPUT> Vel_InputTap::records() const {
    return forwarder_->records();
}

void Vel_InputTap::clear() {
    forwarder_->clear();
}
