// The saved fields of a location (LocationFrame::SavedField).
#pragma once

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"

#include <cstdint>
#include <utility>

#include <boost/bind/bind.hpp>

#include <boost/archive/binary_oarchive.hpp>

namespace Brio::LocationFields {

inline void Save(boost::archive::binary_oarchive& ar, const int& value)
{
    const std::int32_t word = value;
    ar << word;
}
inline void Load(BoundedIArchive& ar, int& value)
{
    std::int32_t word = 0;
    ar >> word;
    value = word;
}

template <class T>
void Save(boost::archive::binary_oarchive& ar, const T& value)
{
    ar << value;
}
template <class T>
void Load(BoundedIArchive& ar, T& value)
{
    ar >> value;
}

template <class T>
void Save(boost::archive::binary_oarchive& ar, const boost::shared_ptr<T>& value)
{
    ar << value;
}
template <class T>
void Load(BoundedIArchive& ar, boost::shared_ptr<T>& value)
{
    LoadStoredSPtr(ar, value);
}

template <class Sig>
void Save(boost::archive::binary_oarchive& ar, const boost::function<Sig>& value)
{
    SaveBoostFunction(ar, value);
}
template <class Sig>
void Load(BoundedIArchive& ar, boost::function<Sig>& value)
{
    LoadBoostFunction(ar, value);
}

} // namespace Brio::LocationFields

namespace Brio {

template <class T>
void LocationFrame::SavedField(T& field, T start)
{
    T* at = &field;
    AddField({[at](boost::archive::binary_oarchive& ar) { LocationFields::Save(ar, *at); },
              [at](BoundedIArchive& ar) { LocationFields::Load(ar, *at); },
              [at, start] { *at = start; }});
}

template <class T>
ActiveObject::ClickHandler LocationFrame::Click(void (T::*member)(ActiveObject&))
{
    return boost::bind(member, static_cast<T*>(this), boost::placeholders::_1);
}

template <class T>
ActiveObject::UseHandler LocationFrame::Use(eUseResult (T::*member)(ActiveObject&, boost::shared_ptr<Item>&))
{
    return boost::bind(member, static_cast<T*>(this), boost::placeholders::_1, boost::placeholders::_2);
}

template <class T>
void LocationFrame::KeptField(T& field, T start)
{
    SavedField(field, std::move(start));
    KeepLastField();
}

} // namespace Brio
