-- Base schema of the shipped database: master tables.
--
-- Conventions of every script in this folder (read by nb_make_seed in name order):
-- statements end with ';'; a trigger or function body sits between "SET TERM ^ ;" and
-- "SET TERM ; ^"; "--" and "/* */" are comments; only ASCII text (no Japanese literals:
-- the rows of the code tables live in ../data and are loaded with bound parameters).
-- SQL dialect 1, default character set SJIS_0208: VARCHAR(n) holds n characters. Text
-- whose entry field has a limit gets that size; text without one gets room to spare.
-- Days are INTEGER YYYYMMDD, months INTEGER YYYYMM, money and units INTEGER.
--
-- The schema upgrader adds columns and tables to these on every start; nothing it adds is
-- declared here (its step would fail), and every column it alters is.

-- Offices (service providers), own and others.
CREATE TABLE M_JIGYOSYA (
    JIGYOSYA_ID            INTEGER NOT NULL,
    START_YEAR_MONTH       INTEGER,
    SICHOSON_ID            INTEGER,
    JIGYOSYA_NO1           VARCHAR(20),
    JIGYOSYA_NO2           VARCHAR(10),
    JIGYOSYA_NAME          VARCHAR(40),
    SIEN_KUBUN_ID          INTEGER,
    JIGYO_SERVICE_ID       INTEGER,
    TEIIN_KIBO_ID          INTEGER,
    TIIKI_KUBUN_ID         INTEGER,
    POST_NUMBER            VARCHAR(10),
    ADDRESS1               VARCHAR(50),
    ADDRESS2               VARCHAR(50),
    DAIHYOUSYA_NAME        VARCHAR(20),
    TEL                    VARCHAR(20),
    SITEI_KIJYUN_KUBUN_ID  INTEGER,
    PAY_TYPE_ID            INTEGER,
    SYOKUJI_KASAN          INTEGER,
    SOUGEI_KASAN           INTEGER,
    NYUYOKU_KASAN          INTEGER,
    CONSTRAINT PK_M_JIGYOSYA PRIMARY KEY (JIGYOSYA_ID)
);

-- Municipalities; the key is the six-digit municipality number.
CREATE TABLE M_SICHOSON (
    SICHOSON_ID            INTEGER NOT NULL,
    SICHOSON_NAME          VARCHAR(40),
    HUKUSI_JIMUSYO_CODE    INTEGER,
    POST_NUMBER            VARCHAR(10),
    ADDRESS1               VARCHAR(40),
    ADDRESS2               VARCHAR(40),
    TANTO_KA               VARCHAR(100),
    TEL                    VARCHAR(20),
    CONSTRAINT PK_M_SICHOSON PRIMARY KEY (SICHOSON_ID)
);

-- Care workers (HELPER_KANA and NON_DISPLAY come from the upgrader).
CREATE TABLE M_HELPER (
    HELPER_ID              INTEGER NOT NULL,
    HELPER_NUMBER          VARCHAR(10),
    HELPER_NAME            VARCHAR(20),
    SEX                    INTEGER,
    ENTRY_DATE             INTEGER,
    POST_NUMBER            VARCHAR(10),
    ADDRESS1               VARCHAR(100),
    ADDRESS2               VARCHAR(100),
    TEL1                   VARCHAR(30),
    TEL2                   VARCHAR(30),
    E_MAIL                 VARCHAR(100),
    SIKAKU_ID1             INTEGER,
    SIKAKU_ID2             INTEGER,
    SIKAKU_ID3             INTEGER,
    SIKAKU_ID4             INTEGER,
    HELPER_NOTE            VARCHAR(200),
    KYUYO_KUBUN_ID         INTEGER,
    CONSTRAINT PK_M_HELPER PRIMARY KEY (HELPER_ID)
);

-- Recipients, one row per recipient and history number. The columns of the October 2006
-- register (support level, old-law facility, co-payment, mobility support, building class)
-- come from the upgrader. The child's reading and name (JIDOU_KANA, JIDOU_NAME) are added
-- by 095_child_name.sql, which gives them the type the upgrader looks for.
CREATE TABLE M_RIYOUSYA (
    RIYOUSYA_ID                     INTEGER NOT NULL,
    HISTORY_NO                      INTEGER NOT NULL,
    ENTRY_DATE                      INTEGER,
    RIYOUSYA_NAME                   VARCHAR(50),
    HOU_KUBUN                       INTEGER,
    JYUKYUSYA_NO                    VARCHAR(10),
    HONNIN_GENDO_YEN                INTEGER,
    GIMUSYA_GENDO_YEN               INTEGER,
    POST_NUMBER                     VARCHAR(10),
    ADDRESS1                        VARCHAR(100),
    ADDRESS2                        VARCHAR(100),
    TEL                             VARCHAR(30),
    KANA                            VARCHAR(100),
    BIRTH_DAY                       INTEGER,
    SEX                             INTEGER,
    HUYO_POST_NUMBER                VARCHAR(10),
    HUYO_ADDRESS1                   VARCHAR(100),
    HUYO_ADDRESS2                   VARCHAR(100),
    HUYO_TEL                        VARCHAR(30),
    HUYO_NAME                       VARCHAR(50),
    HUYO_TUDUKIGARA                 VARCHAR(20),
    JIDOU_BIRTH_DAY                 INTEGER,
    JIDOU_SEX                       INTEGER,
    KOUHU_DATE                      INTEGER,
    SIKYU_SUPPLY_DATE               INTEGER,
    SIKYU_SICHOSON_ID               INTEGER,
    KYOTAKU_SUPPLY_START_DATE       INTEGER,
    KYOTAKU_SUPPLY_END_DATE         INTEGER,
    KYOTAKU_SINTAI_MINUTE           INTEGER,
    KYOTAKU_KAJI_MINUTE             INTEGER,
    KYOTAKU_IDO_MINUTE              INTEGER,
    KYOTAKU_IDOSINTAI_MINUTE        INTEGER,
    KYOTAKU_NITIJYO_MINUTE          INTEGER,
    KYOTAKU_RIYOSYA_HUTAN_KAISOU_ID INTEGER,
    KYOTAKU_RIYOSYA_HUTAN_YEN       INTEGER,
    KYOTAKU_HUYO_KAISOU_ID          INTEGER,
    KYOTAKU_HUYO_HUTAN_YEN          INTEGER,
    DAY_SUPPLY_START_DATE           INTEGER,
    DAY_SUPPLY_END_DATE             INTEGER,
    DAY_NISUU                       INTEGER,
    DAY_SYOKUJI_KAISUU              INTEGER,
    DAY_SOUGEI_KAISUU               INTEGER,
    DAY_NYUYOKU_KAISUU              INTEGER,
    DAY_RIYOSYA_HUTAN_KAISOU_ID     INTEGER,
    DAY_RIYOSYA_HUTAN_YEN           INTEGER,
    DAY_HUYO_KAISOU_ID              INTEGER,
    DAY_HUYO_HUTAN_YEN              INTEGER,
    TANKI_SUPPLY_START_DATE         INTEGER,
    TANKI_SUPPLY_END_DATE           INTEGER,
    TANKI_NISUU                     INTEGER,
    TANKI_SOUGEI_KAISUU             INTEGER,
    TANKI_MANEN_SYOGAI              INTEGER,
    TANKI_JYUDO_SYOGAI              INTEGER,
    TANKI_RIYOSYA_HUTAN_KAISOU_ID   INTEGER,
    TANKI_RIYOSYA_HUTAN_YEN         INTEGER,
    TANKI_HUYO_HUTAN_KAISOU_ID      INTEGER,
    TANKI_HUYO_HUTAN_YEN            INTEGER,
    TITEKI_SUPPLY_START_DATE        INTEGER,
    TITEKI_SUPPLY_END_DATE          INTEGER,
    TITEKI_SUPPLY_MONTH             INTEGER,
    TOKKI                           VARCHAR(200),
    YOBI                            VARCHAR(200),
    HURIKAE_KUBN_ID                 INTEGER,
    GINKO_CODE                      INTEGER,
    GINKO_NAME                      VARCHAR(50),
    SITEN_CODE                      INTEGER,
    SITEN_NAME                      VARCHAR(50),
    KOUZA_TYPE                      INTEGER,
    KOUZA_NO                        INTEGER,
    KOUZA_MEIGI                     VARCHAR(40),
    HURIKAE_START_MONTH             INTEGER,
    HURIKAE_END_MONTH               INTEGER,
    RIYOSYA_KAISOU_ID               INTEGER,
    HUYO_KAISOU_ID                  INTEGER,
    NON_DISPLAY                     INTEGER,
    USED_FLAG                       INTEGER,
    CONSTRAINT PK_M_RIYOUSYA PRIMARY KEY (RIYOUSYA_ID, HISTORY_NO)
);

-- Service contracts, one row per contract event of a recipient history row.
-- OUTPUT_DATE comes from the upgrader.
CREATE TABLE M_KEIYAKU (
    RIYOUSYA_ID             INTEGER NOT NULL,
    RIYOUSYA_HISTORY_NO     INTEGER NOT NULL,
    JIGYO_SERVICE_NAIYOU_ID INTEGER NOT NULL,
    KEIYAKU_SERVICE_ID      INTEGER NOT NULL,
    HISTORY_NO              INTEGER NOT NULL,
    ENTRY_DATE              INTEGER,
    JIGYOSYA_ID             INTEGER,
    KEIYAKU_SERVICE_SU      INTEGER,
    START_DATE              INTEGER,
    END_DATE                INTEGER,
    USED_SERVICE_SU         INTEGER,
    HENKOU_RIYUU_ID         INTEGER,
    KISAI_NO                INTEGER,
    YOBI_KUBUN              INTEGER,
    OUTPUT_FLAG             INTEGER
);
CREATE INDEX M_KEIYAKU_IDX1 ON M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID);
CREATE INDEX M_KEIYAKU_IDX2 ON M_KEIYAKU (JIGYOSYA_ID);

-- Official service codes, one row per code and revision; SERVICE_ID is filled by the
-- database. The time-band columns, CHAR_SERVICE_CODE and the reductions come from the
-- upgrader.
CREATE TABLE M_KYOTAKU_SERVICE_CODE (
    SERVICE_ID                  INTEGER NOT NULL,
    SUPPLY_DATE                 INTEGER,
    ENTRY_DATE                  INTEGER,
    HISTORY_NO                  INTEGER,
    SERVICE_CODE                INTEGER,
    SERVICE_NAME                VARCHAR(100),
    SERVICE_POINT               INTEGER,
    TIIKI_KUBUN_ID              INTEGER,
    JIGYO_SERVICE_ID            INTEGER,
    SITEI_KIJYUN_KUBUN_ID       INTEGER,
    HELPER_NUMBER               INTEGER,
    KYOTAKU_SERVICE_NAIYO_ID    INTEGER,
    KYOTAKU_SERVICE_JIKAN_ID    INTEGER,
    KYOTAKU_SERVICE_JIKANTAI_ID INTEGER,
    CONSTRAINT PK_M_KYOTAKU_SERVICE_CODE PRIMARY KEY (SERVICE_ID)
);
CREATE INDEX M_KYOTAKU_SERVICE_CODE_IDX1 ON M_KYOTAKU_SERVICE_CODE (SERVICE_CODE, SUPPLY_DATE);
CREATE INDEX M_KYOTAKU_SERVICE_CODE_IDX2 ON M_KYOTAKU_SERVICE_CODE (HISTORY_NO);
CREATE INDEX M_KYOTAKU_SERVICE_CODE_IDX3 ON M_KYOTAKU_SERVICE_CODE (SUPPLY_DATE);
