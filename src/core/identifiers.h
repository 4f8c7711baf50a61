/* The identifiers of the component's type library: the host's interfaces, the
   component's classes, interfaces and record. Read by the C++ code and by the
   type library's IDL alike, so each identifier is written once; hence plain
   C preprocessor only. */
#ifndef K57260_CORE_IDENTIFIERS_H_
#define K57260_CORE_IDENTIFIERS_H_

/* The identifiers stay as the registry writes them, which a formatter would
   split at their dashes. */
/* clang-format off */

/* The host's interfaces, as the training player's type library defines them. */
#define K57260_IID_ABSTRACT_MODULE B89DEBFE-53AC-11D3-9C0A-004033A65846
#define K57260_IID_COMPLEMENT_INFO B89DEBFC-53AC-11D3-9C0A-004033A65846

/* The component's own. */
#define K57260_LIBID B4C515C8-39A7-430E-966D-047733187CEF
#define K57260_CLSID_MODULE 4086CE64-0D3A-44AC-B81F-9F7475286967
#define K57260_IID_MODULE BCBD1499-2E92-4B6A-BC90-8B3FE52D9896
#define K57260_CLSID_COMPLEMENT_INFO DCC22ADC-3F6B-411D-BDDA-F2F9F140A57E
#define K57260_CLSID_FICHIERS_DE_TRAVAIL 0F1F8848-D41C-45DA-8900-D32E65006E8B
#define K57260_IID_FICHIERS_DE_TRAVAIL 42CDD9D8-E74E-47F9-89E9-D6A71549F7AF
#define K57260_RECORDID_FICHIER 5028AA61-7E41-472A-8E17-AF3BA1865013

/* clang-format on */

/* The programmatic identifier of Module. */
#define K57260_PROGID_MODULE "K57260.Module"

/* The registry form of an identifier, "{...}", as a string literal. */
#define K57260_GUID_TEXT(id) K57260_GUID_TEXT_(id)
#define K57260_GUID_TEXT_(id) "{" #id "}"

#endif /* K57260_CORE_IDENTIFIERS_H_ */
