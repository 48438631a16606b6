// Key tables of the brand classification lists and the product types.
#include "models/Brochures.h"

#include "platform/json/JsonCoding.h"

// No "template <>" stands before these definitions: describe() is a member of an explicit
// specialisation, which C++ defines like a member of an ordinary class.
void json::Codable<Brochures::BrandProperty>::describe(json::Table<Brochures::BrandProperty>& t) {
    using B = Brochures::BrandProperty;
    t.required("id", &B::id);
    t.required("application_father_id", &B::applicationFather);
    t.required("name", &B::name);
}

// Typologies, sub-typologies and ages: one shape, three tables.
namespace {

// Works for any record that has these four members under these names, since the member pointers
// are taken from Record itself. A key added here changes the JSON of typologies, sub-typologies
// and ages together; a field for just one of them belongs in that record's own describe().
template <class Record>
void describePositionedClassification(json::Table<Record>& t) {
    t.required("id", &Record::id);
    t.required("application_father_id", &Record::applicationFather);
    t.required("name", &Record::name);
    t.required("position", &Record::position);
}

}

void json::Codable<Brochures::BrandTipology>::describe(json::Table<Brochures::BrandTipology>& t) {
    // Record is deduced from the table's type, so each of the three calls gets its own
    // instantiation.
    describePositionedClassification(t);
}

void json::Codable<Brochures::BrandSubTipology>::describe(json::Table<Brochures::BrandSubTipology>& t) {
    describePositionedClassification(t);
}

void json::Codable<Brochures::BrandAge>::describe(json::Table<Brochures::BrandAge>& t) {
    describePositionedClassification(t);
}

// Repeats the four positioned keys instead of calling the helper, and adds its own three.
void json::Codable<Brochures::BrandTaste>::describe(json::Table<Brochures::BrandTaste>& t) {
    using B = Brochures::BrandTaste;
    t.required("id", &B::id);
    t.required("application_father_id", &B::applicationFather);
    t.required("name", &B::name);
    t.required("position", &B::position);
    t.optional("color_text", &B::textColor);
    // The plain key "color" is the background and "color_text" the text. Both members have the
    // same type, so the compiler would not notice if they were swapped.
    t.optional("color", &B::backGroundColor);
    t.required("with_image", &B::withImage);
}

void json::Codable<Brochures::BrandSegment>::describe(json::Table<Brochures::BrandSegment>& t) {
    using B = Brochures::BrandSegment;
    t.required("id", &B::id);
    t.required("application_father_id", &B::applicationFather);
    t.required("name", &B::name);
    t.required("position", &B::position);
    // Optional here, in contrast to the picture of a TasteImage, which is required.
    t.optional("segment_image", &B::segmentImage);
}

void json::Codable<Brochures::ProductType>::describe(json::Table<Brochures::ProductType>& t) {
    using P = Brochures::ProductType;
    t.required("id", &P::id);
    t.required("application_father_id", &P::applicationFather);
    t.required("position", &P::position);
    t.required("name", &P::name);
    t.optional("image", &P::image);
    t.optional("image_thumb", &P::imageThumb);
    t.optional("factor_correction", &P::factorCorrection);
    // Bound to an optional vector, so a missing key leaves no value while "image_tastes": [] gives
    // an empty list.
    t.optional("image_tastes", &P::imageTastes);
}

// Describes the elements of "image_tastes". It may follow the table that refers to it because the
// header already declares the specialisation.
void json::Codable<Brochures::ProductType::TasteImage>::describe(json::Table<Brochures::ProductType::TasteImage>& t) {
    using I = Brochures::ProductType::TasteImage;
    t.required("segment_id", &I::segmentId);
    t.optional("taste_id", &I::tasteId);
    t.required("image", &I::image);
}
