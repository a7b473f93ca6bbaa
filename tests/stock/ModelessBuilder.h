#pragma once
// Shows the specification builder without waiting, as if the user were about to work in it.
#include "stock/ui/specFrm.h"

#include <functional>

class ModelessBuilder {
public:
    ModelessBuilder() : m_previous(specFrm::ShowModal)
    {
        specFrm::ShowModal = [this](specFrm *w) {
            ++shown;
            w->show();
        };
    }
    ~ModelessBuilder() { specFrm::ShowModal = m_previous; }
    ModelessBuilder(const ModelessBuilder &) = delete;
    ModelessBuilder &operator=(const ModelessBuilder &) = delete;
    int shown = 0;

private:
    std::function<void(specFrm *)> m_previous;
};
