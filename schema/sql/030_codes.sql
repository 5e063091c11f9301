-- Base schema: read-only code tables; their rows are in ../data (see 010_masters.sql for
-- the script conventions).

-- Contract reasons: types 1 and 3 start a contract, 2 and 4 end one.
CREATE TABLE M_KEIYAKU_RIYUU (
    KEIYAKU_RIYUU_ID       INTEGER NOT NULL,
    KEIYAKU_RIYUU_NAME     VARCHAR(40),
    KEIYAKU_RIYUU_TYPE     INTEGER,
    CONSTRAINT PK_M_KEIYAKU_RIYUU PRIMARY KEY (KEIYAKU_RIYUU_ID)
);

-- Burden classes of the first recipient register.
CREATE TABLE M_KAISOU (
    KAISOU_ID              INTEGER NOT NULL,
    KAISOU_CODE            VARCHAR(40),
    CONSTRAINT PK_M_KAISOU PRIMARY KEY (KAISOU_ID)
);

-- Pay classes of the care workers.
CREATE TABLE M_KYUYO_KUBUN (
    KYUYO_KUBUN_ID         INTEGER NOT NULL,
    KYUYO_KUBUN_NAME       VARCHAR(40),
    CONSTRAINT PK_M_KYUYO_KUBUN PRIMARY KEY (KYUYO_KUBUN_ID)
);

-- Capacity classes of an office, listed by law class.
CREATE TABLE M_TEIIN_KIBO (
    TEIIN_KIBO_ID          INTEGER NOT NULL,
    TEIIN_KIBO_NAME        VARCHAR(40),
    HOU_KUBUN              INTEGER,
    CONSTRAINT PK_M_TEIIN_KIBO PRIMARY KEY (TEIIN_KIBO_ID)
);

-- Designation / standard classes of an office.
CREATE TABLE M_SITEI_KIJYUN_KUBUN (
    SITEI_KIJYUN_KUBUN_ID   INTEGER NOT NULL,
    SITEI_KIJYUN_KUBUN_NAME VARCHAR(40),
    CONSTRAINT PK_M_SITEI_KIJYUN_KUBUN PRIMARY KEY (SITEI_KIJYUN_KUBUN_ID)
);

-- Payment methods of an office.
CREATE TABLE M_PAY_TYPE (
    PAY_TYPE_ID            INTEGER NOT NULL,
    PAY_TYPE_NAME          VARCHAR(40),
    CONSTRAINT PK_M_PAY_TYPE PRIMARY KEY (PAY_TYPE_ID)
);

-- Region classes named by the record forms before April 2012.
CREATE TABLE M_TIIKI_KUBUN (
    TIIKI_KUBUN_ID         INTEGER NOT NULL,
    TIIKI_KUBUN_NAME       VARCHAR(40),
    CONSTRAINT PK_M_TIIKI_KUBUN PRIMARY KEY (TIIKI_KUBUN_ID)
);

-- Services of the first contract forms, with the contract kind and law class they serve.
CREATE TABLE M_JIGYO_SERVICE (
    JIGYO_SERVICE_ID        INTEGER NOT NULL,
    JIGYO_SERVICE_NAME      VARCHAR(40),
    JIGYO_SERVICE_NAIYOU_ID INTEGER,
    HOU_KUBUN               INTEGER,
    CONSTRAINT PK_M_JIGYO_SERVICE PRIMARY KEY (JIGYO_SERVICE_ID)
);

-- Service contents of a contract kind, as the first record forms list them.
CREATE TABLE M_SERVICE_NAIYO (
    JIGYO_SERVICE_NAIYOU_ID INTEGER NOT NULL,
    SERVICE_NAIYO_ID        INTEGER NOT NULL,
    SERVICE_NAIYO_NAME      VARCHAR(40),
    CONSTRAINT PK_M_SERVICE_NAIYO PRIMARY KEY (JIGYO_SERVICE_NAIYOU_ID, SERVICE_NAIYO_ID)
);
