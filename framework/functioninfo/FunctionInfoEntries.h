#pragma once
// Typed registry entries: cFunctionInfo<F> over a member-function or free-function pointer.
//
// A registered member R (T::*)(A...) sits in a saved callback in one of four binding forms:
//
//   form  callback   bound                                  code  bound size
//   0     R()        raw T*, a value for every argument     4     4 + the values' sizes
//   1     R()        shared_ptr<T>, every argument          5     8 + the values' sizes
//   2     R(A...)    raw T*, placeholders _1.._n            2     4
//   3     R(A...)    shared_ptr<T>, placeholders            3     8
//
// Forms 0 and 1 exist only when no parameter is a reference. For a member without parameters
// forms 0 and 2 (and 1 and 3) are the same binder, and forms are tried in order, so such a
// callback is always written with code 4 or 5.
//
// A free function R (*)(A...) has two: form 0, every argument bound (code 1, the values'
// sizes), and form 1, placeholders (code 0, size 0).
//
// A callback is recognised through the public boost::function interface: its target type is
// compared with each form's binder type (with the callback's signature), and the binder it
// holds is visited with boost::visit_each to compare the bound function with the entry's and
// to reach the object and value slots, which a load fills in place.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/mem_fn.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/visit_each.hpp>

#include "framework/functioninfo/CallbackRecord.h"
#include "framework/functioninfo/FunctionInfo.h"

namespace Brio::nsFunctionInfo {

template <class... A>
struct TypeList {};

template <class F>
struct FunctionTraits;

template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)> {
    static constexpr bool kMember = true;
    using Class = C;
    using Result = R;
    using Signature = R(A...);
    using Args = TypeList<A...>;
    static constexpr std::size_t kArity = sizeof...(A);
};

template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)> {};

template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
    static constexpr bool kMember = false;
    using Class = void;
    using Result = R;
    using Signature = R(A...);
    using Args = TypeList<A...>;
    static constexpr std::size_t kArity = sizeof...(A);
};

// The addresses of what a binder holds, in visiting order: the function, the object (member
// functions only), then every bound value; placeholders are not visited.
class BinderSlots {
public:
    template <class Binder>
    explicit BinderSlots(const Binder& binder) {
        using boost::visit_each;
        visit_each(*this, binder, 0);
    }

    template <class U>
    void operator()(const U& slot) {
        if (mCount < kMaxSlots) {
            mSlots[mCount] = {&slot, &typeid(U)};
        }
        ++mCount;
    }

    // The slot at index, which must hold a U.
    template <class U>
    U& Get(std::size_t index) const {
        if (index >= mCount || index >= kMaxSlots || *mSlots[index].type != typeid(U)) {
            throw std::logic_error("function registry: unexpected binder layout");
        }
        // The binder lives in a callback's own storage; visiting hands out const views of it.
        return *const_cast<U*>(static_cast<const U*>(mSlots[index].address));
    }

private:
    static constexpr std::size_t kMaxSlots = 8;
    struct Slot {
        const void* address = nullptr;
        const std::type_info* type = nullptr;
    };
    Slot mSlots[kMaxSlots];
    std::size_t mCount = 0;
};

template <class F, class Object, class... A>
auto BindEveryArgument(F function, Object object, TypeList<A...>) {
    return boost::bind(function, object, A{}...);
}

template <class F, class Object, std::size_t... I>
auto BindAtCall(F function, Object object, std::index_sequence<I...>) {
    return boost::bind(function, object, boost::arg<I + 1>()...);
}

template <class F, class... A>
auto BindFreeEveryArgument(F function, TypeList<A...>) {
    return boost::bind(function, A{}...);
}

template <class F, std::size_t... I>
auto BindFreeAtCall(F function, std::index_sequence<I...>) {
    return boost::bind(function, boost::arg<I + 1>()...);
}

template <class... A>
constexpr bool HasReference(TypeList<A...>) {
    return (false || ... || std::is_reference_v<A>);
}

template <class... A>
constexpr std::int32_t BoundValuesSize(TypeList<A...>) {
    return kBoundValuesSize<A...>;
}

// Writes the bound values, whose slots start at index first, in parameter order.
template <class... A>
bool SaveBoundValues(OArchive& ar, std::int32_t /*code*/, const BinderSlots& slots,
                     std::size_t first, TypeList<A...>) {
    std::size_t index = first;
    (BoundValue<A>::Save(ar, slots.Get<A>(index++)), ...);
    return true;
}

// Reads the bound values into their slots, in parameter order.
template <class... A>
void LoadBoundValues(IArchive& ar, const BinderSlots& slots, std::size_t first, TypeList<A...>) {
    std::size_t index = first;
    (BoundValue<A>::Load(ar, slots.Get<A>(index++)), ...);
}

// The object slot of a member binder, read in place.
template <class T>
void LoadObjectSlot(IArchive& ar, T*& slot) {
    if constexpr (RecordsBoundObject<T>::value) {
        LoadStoredPtr<T>(ar, slot);
    } else {
        ar >> slot;
    }
}

template <class T>
void LoadObjectSlot(IArchive& ar, boost::shared_ptr<T>& slot) {
    if constexpr (RecordsBoundObject<T>::value) {
        LoadStoredSPtr<T>(ar, slot);
    } else {
        ar >> slot;
    }
}

// One binding form: the type of the binder and the signature of the callback that holds it.
// A form that does not exist for the function has no binder type and never matches.
struct sBindingForm {
    const std::type_info* binder = nullptr;
    const std::type_info* signature = nullptr;
};

// The registered function and its forms; matching.
template <class F>
class cFunctionInfoMid : public cFunctionInfoBase {
public:
    bool MatchesFunction(const BoundFunctionKey& key) const override {
        for (int i = 0; i < miFormCount; ++i) {
            const sBindingForm& form = mFormTables[i];
            if (form.binder != nullptr && *form.binder == *key.targetType &&
                *form.signature == *key.signature) {
                return BindsFunction(i, *key.function);
            }
        }
        return false;
    }

protected:
    cFunctionInfoMid(std::string name, F function)
        : cFunctionInfoBase(std::move(name)), mFunction(function) {}

    // Whether the callback, which holds a binder of form, binds this entry's function.
    virtual bool BindsFunction(int form, const boost::function_base& callback) const = 0;

    F mFunction;
    const sBindingForm* mFormTables = nullptr;
    int miFormCount = 0;
};

// A member-function entry. CallSig is the signature of the callbacks that hold forms 2 and 3;
// it is the member's own unless a registration names another one that the binder fits.
template <class F, class CallSig>
class cClassFunctionInfoMid : public cFunctionInfoMid<F> {
    using Traits = FunctionTraits<F>;
    using T = typename Traits::Class;
    using R = typename Traits::Result;
    using Args = typename Traits::Args;
    using RawObject = T*;
    using SharedObject = boost::shared_ptr<T>;

public:
    static constexpr bool kHasBoundForms = !HasReference(Args{});
    static constexpr std::int32_t kValuesSize = kHasBoundForms ? BoundValuesSize(Args{}) : 0;

    // A member with a reference parameter has no all-bound form: handed a callback without
    // parameters (which FindFunctionInfoFor never matches with it) it throws the int 0.
    bool SaveFunction(OArchive& ar, sFunWrapper& wrapper) const override {
        if (auto* bound = dynamic_cast<BoundWrapper*>(&wrapper)) {
            if constexpr (!kHasBoundForms) {
                throw 0;
            } else {
                const auto& callback = *bound->mpFunction;
                if (const auto* binder = callback.template target<RawBound>()) {
                    return SaveBoundPtrRecord(ar, *binder);
                }
                if (const auto* binder = callback.template target<SharedBound>()) {
                    return SaveBoundSPtrRecord(ar, *binder);
                }
            }
        }
        if (auto* atCall = dynamic_cast<CallWrapper*>(&wrapper)) {
            const auto& callback = *atCall->mpFunction;
            if (const auto* binder = callback.template target<RawAtCall>()) {
                return SavePtrRecord(ar, BinderSlots(*binder).template Get<RawObject>(1));
            }
            if (const auto* binder = callback.template target<SharedAtCall>()) {
                return SaveSPtrRecord(ar, BinderSlots(*binder).template Get<SharedObject>(1));
            }
        }
        return false;
    }

    // An all-bound record for a member with a reference parameter (which no save writes) is
    // refused like any record of the wrong shape.
    bool LoadFunction(IArchive& ar, sFunWrapper& wrapper) const override {
        if (auto* bound = dynamic_cast<BoundWrapper*>(&wrapper)) {
            if constexpr (!kHasBoundForms) {
                return false;
            } else {
                return LoadBoundObject(ar, *bound);
            }
        }
        if (auto* atCall = dynamic_cast<CallWrapper*>(&wrapper)) {
            return LoadPtrRecord(ar, *atCall);
        }
        return false;
    }

    bool HasObject(const BoundFunctionKey& key) const override {
        const boost::function_base& callback = *key.function;
        if constexpr (kHasBoundForms) {
            if (const auto* binder = callback.target<RawBound>()) {
                return BinderSlots(*binder).template Get<RawObject>(1) != nullptr;
            }
            if (const auto* binder = callback.target<SharedBound>()) {
                return BinderSlots(*binder).template Get<SharedObject>(1) != nullptr;
            }
        }
        if (const auto* binder = callback.target<RawAtCall>()) {
            return BinderSlots(*binder).template Get<RawObject>(1) != nullptr;
        }
        if (const auto* binder = callback.target<SharedAtCall>()) {
            return BinderSlots(*binder).template Get<SharedObject>(1) != nullptr;
        }
        return false;
    }

protected:
    cClassFunctionInfoMid(std::string name, F function)
        : cFunctionInfoMid<F>(std::move(name), function) {
        if constexpr (kHasBoundForms) {
            mForms[0] = {&typeid(RawBound), &typeid(R())};
            mForms[1] = {&typeid(SharedBound), &typeid(R())};
        }
        mForms[2] = {&typeid(RawAtCall), &typeid(CallSig)};
        mForms[3] = {&typeid(SharedAtCall), &typeid(CallSig)};
        this->mFormTables = mForms;
        this->miFormCount = 4;
    }

    bool BindsFunction(int form, const boost::function_base& callback) const override {
        switch (form) {
            case 0:
                if constexpr (kHasBoundForms) {
                    return Binds<RawBound>(callback);
                }
                return false;
            case 1:
                if constexpr (kHasBoundForms) {
                    return Binds<SharedBound>(callback);
                }
                return false;
            case 2:
                return Binds<RawAtCall>(callback);
            case 3:
                return Binds<SharedAtCall>(callback);
            default:
                return false;
        }
    }

private:
    using AtCallIndices = std::make_index_sequence<Traits::kArity>;

    template <bool kBuilt, class Object>
    struct BoundBinder {
        using type = void;
    };
    template <class Object>
    struct BoundBinder<true, Object> {
        using type = decltype(BindEveryArgument(std::declval<F>(), std::declval<Object>(), Args{}));
    };

    using RawBound = typename BoundBinder<kHasBoundForms, RawObject>::type;
    using SharedBound = typename BoundBinder<kHasBoundForms, SharedObject>::type;
    using RawAtCall =
        decltype(BindAtCall(std::declval<F>(), std::declval<RawObject>(), AtCallIndices{}));
    using SharedAtCall =
        decltype(BindAtCall(std::declval<F>(), std::declval<SharedObject>(), AtCallIndices{}));
    using MemFn = decltype(boost::mem_fn(std::declval<F>()));

    using BoundWrapper = FunWrapperFor<R()>;
    using CallWrapper = FunWrapperFor<CallSig>;

    template <class Binder>
    bool Binds(const boost::function_base& callback) const {
        const Binder* binder = callback.target<Binder>();
        return binder != nullptr &&
               BinderSlots(*binder).template Get<MemFn>(0) == boost::mem_fn(this->mFunction);
    }

    // Code 2: the raw object.
    bool SavePtrRecord(OArchive& ar, RawObject object) const {
        SaveRecordHeader(ar, this->GetName(), kRawAtCall, kRawObjectSize);
        ar << object;
        return true;
    }

    // Code 3: the shared object.
    bool SaveSPtrRecord(OArchive& ar, const SharedObject& object) const {
        SaveRecordHeader(ar, this->GetName(), kSharedAtCall, kSharedObjectSize);
        ar << object;
        return true;
    }

    // Code 4: the raw object, then the values.
    template <class Binder>
    bool SaveBoundPtrRecord(OArchive& ar, const Binder& binder) const {
        const BinderSlots slots(binder);
        SaveRecordHeader(ar, this->GetName(), kRawBound, kRawObjectSize + kValuesSize);
        ar << slots.Get<RawObject>(1);
        return SaveBoundValues(ar, kRawBound, slots, 2, Args{});
    }

    // Code 5: the shared object, then the values.
    template <class Binder>
    bool SaveBoundSPtrRecord(OArchive& ar, const Binder& binder) const {
        const BinderSlots slots(binder);
        SaveRecordHeader(ar, this->GetName(), kSharedBound, kSharedObjectSize + kValuesSize);
        ar << slots.Get<SharedObject>(1);
        return SaveBoundValues(ar, kSharedBound, slots, 2, Args{});
    }

    // An all-bound record: codes 4 and 5, whatever the bound size.
    bool LoadBoundObject(IArchive& ar, BoundWrapper& wrapper) const {
        std::int32_t code = -1;
        std::int32_t size = -1;
        LoadFormCode(ar, code, size);
        if (code != kRawBound && code != kSharedBound) {
            return false;
        }
        return LoadBoundForm(ar, code, wrapper);
    }

    // Assigns the all-bound binder of the member, then reads the object and the values into
    // it in place.
    bool LoadBoundForm(IArchive& ar, std::int32_t code, BoundWrapper& wrapper) const {
        auto& callback = *wrapper.mpFunction;
        if (code == kSharedBound) {
            callback = BindEveryArgument(this->mFunction, SharedObject(), Args{});
            const BinderSlots slots(*callback.template target<SharedBound>());
            LoadObjectSlot(ar, slots.Get<SharedObject>(1));
            LoadBoundValues(ar, slots, 2, Args{});
        } else {
            callback = BindEveryArgument(this->mFunction, RawObject(), Args{});
            const BinderSlots slots(*callback.template target<RawBound>());
            LoadObjectSlot(ar, slots.Get<RawObject>(1));
            LoadBoundValues(ar, slots, 2, Args{});
        }
        return true;
    }

    // An at-call record: exactly code 3 with size 8, or code 2 with size 4.
    bool LoadPtrRecord(IArchive& ar, CallWrapper& wrapper) const {
        std::int32_t code = -1;
        std::int32_t size = -1;
        LoadFormCode(ar, code, size);
        auto& callback = *wrapper.mpFunction;
        if (code == kSharedAtCall && size == kSharedObjectSize) {
            callback = BindAtCall(this->mFunction, SharedObject(), AtCallIndices{});
            const BinderSlots slots(*callback.template target<SharedAtCall>());
            LoadObjectSlot(ar, slots.Get<SharedObject>(1));
            return true;
        }
        if (code == kRawAtCall && size == kRawObjectSize) {
            callback = BindAtCall(this->mFunction, RawObject(), AtCallIndices{});
            const BinderSlots slots(*callback.template target<RawAtCall>());
            LoadObjectSlot(ar, slots.Get<RawObject>(1));
            return true;
        }
        return false;
    }

    sBindingForm mForms[4];
};

// A free-function entry.
template <class F>
class cStaticFunctionInfoMid : public cFunctionInfoMid<F> {
    using Traits = FunctionTraits<F>;
    using R = typename Traits::Result;
    using Args = typename Traits::Args;

public:
    static constexpr bool kHasBoundForm = !HasReference(Args{});
    static constexpr std::int32_t kValuesSize = kHasBoundForm ? BoundValuesSize(Args{}) : 0;

    bool SaveFunction(OArchive& ar, sFunWrapper& wrapper) const override {
        if (auto* bound = dynamic_cast<BoundWrapper*>(&wrapper)) {
            if constexpr (!kHasBoundForm) {
                throw 0;
            } else if (const auto* binder = bound->mpFunction->template target<Bound>()) {
                SaveRecordHeader(ar, this->GetName(), kFreeBound, kValuesSize);
                return SaveBoundValues(ar, kFreeBound, BinderSlots(*binder), 1, Args{});
            }
        }
        if (auto* atCall = dynamic_cast<CallWrapper*>(&wrapper)) {
            if (atCall->mpFunction->template target<AtCall>() != nullptr) {
                return SavePlainForm(ar);
            }
        }
        return false;
    }

    bool LoadFunction(IArchive& ar, sFunWrapper& wrapper) const override {
        if (auto* bound = dynamic_cast<BoundWrapper*>(&wrapper)) {
            if constexpr (!kHasBoundForm) {
                return false;
            } else {
                return LoadBoundObject(ar, *bound);
            }
        }
        if (auto* atCall = dynamic_cast<CallWrapper*>(&wrapper)) {
            return LoadPlainForm(ar, *atCall);
        }
        return false;
    }

    bool HasObject(const BoundFunctionKey&) const override { return true; }

protected:
    cStaticFunctionInfoMid(std::string name, F function)
        : cFunctionInfoMid<F>(std::move(name), function) {
        if constexpr (kHasBoundForm) {
            mForms[0] = {&typeid(Bound), &typeid(R())};
        }
        mForms[1] = {&typeid(AtCall), &typeid(typename Traits::Signature)};
        this->mFormTables = mForms;
        this->miFormCount = 2;
    }

    bool BindsFunction(int form, const boost::function_base& callback) const override {
        if (form == 0) {
            if constexpr (kHasBoundForm) {
                return Binds<Bound>(callback);
            }
            return false;
        }
        return form == 1 && Binds<AtCall>(callback);
    }

private:
    using AtCallIndices = std::make_index_sequence<Traits::kArity>;

    template <bool kBuilt, class Dummy = void>
    struct BoundBinder {
        using type = void;
    };
    template <class Dummy>
    struct BoundBinder<true, Dummy> {
        using type = decltype(BindFreeEveryArgument(std::declval<F>(), Args{}));
    };

    using Bound = typename BoundBinder<kHasBoundForm>::type;
    using AtCall = decltype(BindFreeAtCall(std::declval<F>(), AtCallIndices{}));
    using BoundWrapper = FunWrapperFor<R()>;
    using CallWrapper = FunWrapperFor<typename Traits::Signature>;

    template <class Binder>
    bool Binds(const boost::function_base& callback) const {
        const Binder* binder = callback.target<Binder>();
        return binder != nullptr && BinderSlots(*binder).template Get<F>(0) == this->mFunction;
    }

    // Code 0: nothing follows the size.
    bool SavePlainForm(OArchive& ar) const {
        SaveRecordHeader(ar, this->GetName(), kFreeAtCall, 0);
        return true;
    }

    // Code 0 with size 0: the function with every argument left to the call.
    bool LoadPlainForm(IArchive& ar, CallWrapper& wrapper) const {
        std::int32_t code = -1;
        std::int32_t size = -1;
        LoadFormCode(ar, code, size);
        if (code != kFreeAtCall || size != 0) {
            return false;
        }
        *wrapper.mpFunction = BindFreeAtCall(this->mFunction, AtCallIndices{});
        return true;
    }

    // Code 1 with the declared size of the values.
    bool LoadBoundObject(IArchive& ar, BoundWrapper& wrapper) const {
        std::int32_t code = -1;
        std::int32_t size = -1;
        LoadFormCode(ar, code, size);
        if (code != kFreeBound || size != kValuesSize) {
            return false;
        }
        return LoadBoundForm(ar, wrapper);
    }

    bool LoadBoundForm(IArchive& ar, BoundWrapper& wrapper) const {
        auto& callback = *wrapper.mpFunction;
        callback = BindFreeEveryArgument(this->mFunction, Args{});
        LoadBoundValues(ar, BinderSlots(*callback.template target<Bound>()), 1, Args{});
        return true;
    }

    sBindingForm mForms[2];
};

template <class F, class CallSig = typename FunctionTraits<F>::Signature>
using cFunctionInfoKind = std::conditional_t<FunctionTraits<F>::kMember,
                                             cClassFunctionInfoMid<F, CallSig>,
                                             cStaticFunctionInfoMid<F>>;

// The entry of one registered function: constructed with the registered name and the
// function, it joins the entry list; destroyed, it leaves it. CallSig may name the signature
// of the callbacks that hold a member with its arguments left to the call, when that differs
// from the member's own (for example a const reference parameter held by a callback that
// takes a plain reference).
template <class F, class CallSig = typename FunctionTraits<F>::Signature>
class cFunctionInfo final : public cFunctionInfoKind<F, CallSig> {
public:
    cFunctionInfo(std::string name, F function)
        : cFunctionInfoKind<F, CallSig>(std::move(name), function) {}
};

}  // namespace Brio::nsFunctionInfo
