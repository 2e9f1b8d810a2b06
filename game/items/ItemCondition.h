#pragma once
// Small shared tests of an item that item slots use to accept items and to tell the right one.

#include <string>
#include <utility>

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/string.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class Item;

class ItemCondition {
public:
    virtual ~ItemCondition() = default;
    virtual bool Test(const boost::shared_ptr<Item>& item) const = 0;

    template <class Archive>
    void serialize(Archive& /*ar*/, const unsigned int /*version*/)
    {
    }
};

// A condition on one text of the item.
class ItemStringCondition : public ItemCondition {
public:
    ItemStringCondition() = default;
    explicit ItemStringCondition(std::string text) : mText(std::move(text)) {}

    const std::string& GetText() const { return mText; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<ItemCondition>(*this);
        ar & mText;
    }

protected:
    std::string mText;
};

// The item's name is the text (whole and case-sensitive); false for no item.
class ItemNameCondition : public ItemStringCondition {
public:
    ItemNameCondition() = default;
    explicit ItemNameCondition(std::string name) : ItemStringCondition(std::move(name)) {}

    bool Test(const boost::shared_ptr<Item>& item) const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<ItemStringCondition>(*this);
    }
};

// The item's type is the text (whole and case-sensitive); false for no item.
class ItemTypeCondition : public ItemStringCondition {
public:
    ItemTypeCondition() = default;
    explicit ItemTypeCondition(std::string type) : ItemStringCondition(std::move(type)) {}

    bool Test(const boost::shared_ptr<Item>& item) const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<ItemStringCondition>(*this);
    }
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::ItemCondition)
BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::ItemStringCondition)
BOOST_CLASS_EXPORT_KEY2(Brio::ItemStringCondition, "ItemStringCondition")
BOOST_CLASS_EXPORT_KEY2(Brio::ItemNameCondition, "ItemNameCondition")
BOOST_CLASS_EXPORT_KEY2(Brio::ItemTypeCondition, "ItemTypeCondition")
