// The e-invoice JSON Schema the yardstick validates with: the rules and
// patterns of the portal's published schema 1.1, member by member, written
// as draft-07. The published file itself puts its members beside
// "properties" rather than in it (so a validator reads none of them) and
// uses "(?i)" groups that JavaScript cannot compile; this one holds the same
// facts where a validator applies them, with the enumerations carrying what
// those case-blind patterns said.

// The schema's text pattern: anything but a double quote.
const TEXT = '^([^\\"])*$';
const DATE = "^[0-3][0-9]\\/[0-1][0-9]\\/[2][0][1-2][0-9]$";
const GSTIN = "^([0-9]{2}[0-9A-Z]{13})$";
const STATE = "^(?!0+$)([0-9]{1,2})$";
const YES_NO = { type: "string", minLength: 1, maxLength: 1, enum: ["Y", "N"], pattern: "^([Y|N]{1})$" };

const text = (minLength, maxLength, pattern = TEXT) => ({ type: "string", minLength, maxLength, pattern });
const date = () => text(10, 10, DATE);
const number = (minimum, maximum) => ({ type: "number", minimum, maximum });
const money = () => number(0, 999999999999.99);
const total = () => number(0, 99999999999999.99);
const fine = () => number(0, 9999999999.999);
const rate = () => number(0, 999.999);
const object = (properties, required = []) =>
  required.length ? { type: "object", properties, required } : { type: "object", properties };
const array = (items) => ({ type: "array", items });

const address = (locationMax) => ({
  Addr1: text(1, 100),
  Addr2: text(3, 100),
  Loc: text(3, locationMax),
  Pin: number(100000, 999999),
  Stcd: text(1, 2, STATE),
});
const contact = {
  Ph: text(6, 12, "^([0-9]{6,12})$"),
  Em: text(6, 100, "^[a-zA-Z0-9+_.-]+@[a-zA-Z0-9.-]+$"),
};

const item = object(
  {
    SlNo: text(1, 6, "^([0-9]{1,6})$"),
    PrdDesc: text(3, 300),
    IsServc: YES_NO,
    HsnCd: text(4, 8, "^(?!0+$)([0-9]{4}|[0-9]{6}|[0-9]{8})$"),
    Barcde: text(3, 30),
    Qty: fine(),
    FreeQty: fine(),
    Unit: text(3, 8, "^([A-Z|a-z]{3,8})$"),
    UnitPrice: number(0, 999999999999.999),
    TotAmt: money(),
    Discount: money(),
    PreTaxVal: money(),
    AssAmt: money(),
    GstRt: rate(),
    IgstAmt: money(),
    CgstAmt: money(),
    SgstAmt: money(),
    CesRt: rate(),
    CesAmt: money(),
    CesNonAdvlAmt: money(),
    StateCesRt: rate(),
    StateCesAmt: money(),
    StateCesNonAdvlAmt: money(),
    OthChrg: money(),
    TotItemVal: money(),
    OrdLineRef: text(1, 50),
    OrgCntry: text(2, 2, "^([A-Z|a-z]{2})$"),
    PrdSlNo: text(1, 20),
    BchDtls: object({ Nm: text(3, 20), ExpDt: date(), WrDt: date() }, ["Nm"]),
    AttribDtls: array(object({ Nm: text(1, 100), Val: text(1, 100) })),
  },
  ["SlNo", "IsServc", "HsnCd", "UnitPrice", "TotAmt", "AssAmt", "GstRt", "TotItemVal"],
);

export const schema = {
  $schema: "http://json-schema.org/draft-07/schema#",
  title: "GST e-invoice (INV-01), schema 1.1",
  type: "object",
  properties: {
    Version: { type: "string", minLength: 1, maxLength: 6 },
    Irn: { type: "string", minLength: 64, maxLength: 64 },
    TranDtls: object(
      {
        TaxSch: { ...text(3, 10, "^(GST)$"), enum: ["GST"] },
        SupTyp: { type: "string", minLength: 3, maxLength: 10, enum: ["B2B", "SEZWP", "SEZWOP", "EXPWP", "EXPWOP", "DEXP"] },
        RegRev: YES_NO,
        EcmGstin: text(15, 15, GSTIN),
        IgstOnIntra: YES_NO,
      },
      ["TaxSch", "SupTyp"],
    ),
    DocDtls: object(
      {
        Typ: { type: "string", minLength: 3, maxLength: 3, enum: ["INV", "CRN", "DBN"] },
        No: text(1, 16, "^([a-zA-Z1-9]{1}[a-zA-Z0-9\\/-]{0,15})$"),
        Dt: date(),
      },
      ["Typ", "No", "Dt"],
    ),
    SellerDtls: object(
      { Gstin: text(15, 15, "([0-9]{2}[0-9A-Z]{13})"), LglNm: text(3, 100), TrdNm: text(3, 100), ...address(50), ...contact },
      ["Gstin", "LglNm", "Addr1", "Loc", "Pin", "Stcd"],
    ),
    BuyerDtls: object(
      {
        Gstin: text(3, 15, "^(([0-9]{2}[0-9A-Z]{13})|URP)$"),
        LglNm: text(3, 100),
        TrdNm: text(3, 100),
        Pos: text(1, 2, STATE),
        ...address(100),
        ...contact,
      },
      ["Gstin", "LglNm", "Pos", "Addr1", "Loc", "Stcd"],
    ),
    DispDtls: object({ Nm: text(3, 100), ...address(100) }, ["Nm", "Addr1", "Loc", "Pin", "Stcd"]),
    ShipDtls: object(
      { Gstin: text(3, 15, "^(([0-9]{2}[0-9A-Z]{13})|URP)$"), LglNm: text(3, 100), TrdNm: text(3, 100), ...address(100) },
      ["LglNm", "Addr1", "Loc", "Pin", "Stcd"],
    ),
    ItemList: array(item),
    ValDtls: object(
      {
        AssVal: total(),
        CgstVal: total(),
        SgstVal: total(),
        IgstVal: total(),
        CesVal: total(),
        StCesVal: total(),
        Discount: total(),
        OthChrg: total(),
        RndOffAmt: number(-99.99, 99.99),
        TotInvVal: total(),
        TotInvValFc: total(),
      },
      ["AssVal", "TotInvVal"],
    ),
    PayDtls: object({
      Nm: text(1, 100),
      AccDet: text(1, 18),
      Mode: text(1, 18),
      FinInsBr: text(1, 11),
      PayTerm: text(1, 100),
      PayInstr: text(1, 100),
      CrTrn: text(1, 100),
      DirDr: text(1, 100),
      CrDay: number(0, 9999),
      PaidAmt: total(),
      PaymtDue: total(),
    }),
    RefDtls: object({
      InvRm: text(3, 100),
      DocPerdDtls: object({ InvStDt: date(), InvEndDt: date() }, ["InvStDt", "InvEndDt"]),
      PrecDocDtls: array(
        object(
          { InvNo: text(1, 16, "^[1-9a-zA-Z]{1}[0-9a-zA-Z\\/-]{1,15}$"), InvDt: date(), OthRefNo: text(1, 20) },
          ["InvNo", "InvDt"],
        ),
      ),
      ContrDtls: array(
        object({
          RecAdvRefr: text(1, 20),
          RecAdvDt: date(),
          TendRefr: text(1, 20),
          ContrRefr: text(1, 20),
          ExtRefr: text(1, 20),
          ProjRefr: text(1, 20),
          PORefr: text(1, 16),
          PORefDt: date(),
        }),
      ),
    }),
    AddlDocDtls: array(object({ Url: text(3, 100), Docs: text(3, 1000), Info: text(3, 1000) })),
    ExpDtls: object({
      ShipBNo: text(1, 20),
      ShipBDt: date(),
      Port: text(2, 10, "^[0-9|A-Z|a-z]{2,10}$"),
      RefClm: text(1, 1, "^([Y|N]{1})$"),
      ForCur: text(3, 16, "^[A-Z|a-z]{3,16}$"),
      CntCode: text(2, 2, "^([A-Z]{2})$"),
      ExpDuty: money(),
    }),
    EwbDtls: object(
      {
        TransId: text(15, 15, GSTIN),
        TransName: text(3, 100),
        TransMode: { ...text(1, 1, "^([1-4]{1})?$"), enum: ["1", "2", "3", "4"] },
        Distance: number(0, 4000),
        TransDocNo: text(1, 15, "^([a-zA-Z0-9\\/-]{1,15})$"),
        TransDocDt: text(10, 10, "^[a-zA-Z0-9]{1}[a-zA-Z0-9-/]*$"),
        VehNo: text(4, 20, "^([A-Z|a-z|0-9]{4,20})$"),
        VehType: { ...text(1, 1, "^([O|R]{1})$"), enum: ["O", "R"] },
      },
      ["Distance"],
    ),
  },
  required: ["Version", "TranDtls", "DocDtls", "SellerDtls", "BuyerDtls", "ItemList", "ValDtls"],
};

// `node schema.mjs` writes the schema as JSON.
if (import.meta.url === `file://${process.argv[1]}`) console.log(JSON.stringify(schema, null, 2));
