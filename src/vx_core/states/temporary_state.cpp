#include "states/temporary_state.h"

#include "gibbs/CVXGibbs.h"

#include <QByteArray>

#include <ctime>

namespace vx::states {

TemporaryCalcState::TemporaryCalcState(CVXGibbs& gibbs) : gibbs_(gibbs)
{
    const QByteArray name = "__VX" + QByteArray::number(static_cast<qlonglong>(std::clock())) + "__";
    index_ = gibbs_.CreateNewState(name.constData(), true);
    if (index_ >= 0) gibbs_.StoreState(index_);
}

TemporaryCalcState::~TemporaryCalcState()
{
    if (index_ < 0) return;
    gibbs_.LoadState(index_);
    gibbs_.RemoveState(index_);
}

} // namespace vx::states
